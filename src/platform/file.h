#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <wx/string.h>

namespace velinfo {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Far more than any file the program reads (a big Wine prefix's system.reg
// is a few MB); a larger one is not what it claims to be.
inline constexpr std::uint64_t kMaxOutsideFileSize = 64u << 20;

enum class FileMode { Binary, Text };

// Every file the program reads belongs to someone else: the game, Wine,
// Steam, the user's typing. It is opened only when it is a regular file of
// at most kMaxOutsideFileSize bytes, without ever blocking: a FIFO, a device
// or a folder under a key file's name is treated as no file at all. The size
// the system reports only turns files away early: a file that says it is
// empty may still be endless (/proc), so every reader also stops after the
// bytes it has read. `Text` reads line ends as the C library's text mode
// does.
FilePtr OpenOutsideFile(const std::filesystem::path& name, FileMode mode);
// The same for a name as the folder field shows it.
FilePtr OpenOutsideFile(const wxString& name, FileMode mode);

// The whole of a small outside file, or nothing when it cannot be opened or
// holds more than `maxBytes` bytes: by the size the system reports, before
// a byte is read, and by the bytes counted as they are read.
std::optional<std::string> ReadOutsideFile(const std::filesystem::path& name, std::size_t maxBytes);

}  // namespace velinfo
