#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

namespace velinfo {

// At most this many entries of one folder are looked at: a folder with tens
// of thousands of them is no launcher's and no Wine prefix's.
inline constexpr std::size_t kMaxFolderEntries = 1000;
// And at most this many are listed to choose them from, which bounds the
// time a huge folder takes.
inline constexpr std::size_t kMaxFolderScan = 64 * 1024;

// Whether an entry (its name, as the file system has it) is wanted.
using EntryFilter = std::function<bool(const std::filesystem::path& name)>;

// The entries of `folder` that `keep` wants (all without it), sorted by
// name; the first kMaxFolderEntries of them, chosen after `keep` and by
// name, never by the order the file system lists them in. None when it
// cannot be listed. `listed`, when given, grows by the entries listed.
std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& folder, const EntryFilter& keep = {},
                                                 std::size_t* listed = nullptr);
// The same, only those that are folders (links followed).
std::vector<std::filesystem::path> Subfolders(const std::filesystem::path& folder, std::size_t* listed = nullptr);
bool IsFolder(const std::filesystem::path& path);

}  // namespace velinfo
