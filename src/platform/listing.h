#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace velinfo {

// At most this many entries of one folder are looked at: a folder with tens
// of thousands of them is no launcher's and no Wine prefix's.
inline constexpr std::size_t kMaxFolderEntries = 1000;

// The entries of `folder`, sorted by name; at most kMaxFolderEntries. None
// when it cannot be listed.
std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& folder);
// The same, only those that are folders (links followed).
std::vector<std::filesystem::path> Subfolders(const std::filesystem::path& folder);
bool IsFolder(const std::filesystem::path& path);

}  // namespace velinfo
