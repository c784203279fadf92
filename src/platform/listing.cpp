#include "platform/listing.h"

#include <algorithm>

namespace velinfo {

namespace fs = std::filesystem;

std::vector<fs::path> FolderEntries(const fs::path& folder, const EntryFilter& keep, std::size_t* counted)
{
    std::vector<fs::path> found;
    std::error_code error;
    std::size_t listed = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end && listed < kMaxFolderScan;
         it.increment(error), ++listed)
        if (!keep || keep(it->path().filename()))
            found.push_back(it->path());
    if (counted)
        *counted += listed;
    if (found.size() > kMaxFolderEntries) {
        std::partial_sort(found.begin(), found.begin() + kMaxFolderEntries, found.end());
        found.resize(kMaxFolderEntries);
    } else {
        std::sort(found.begin(), found.end());
    }
    return found;
}

bool IsFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

std::vector<fs::path> Subfolders(const fs::path& folder, std::size_t* listed)
{
    std::vector<fs::path> found = FolderEntries(folder, {}, listed);
    found.erase(std::remove_if(found.begin(), found.end(), [](const fs::path& p) { return !IsFolder(p); }),
                found.end());
    return found;
}

}  // namespace velinfo
