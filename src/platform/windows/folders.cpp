#include "platform/folders.h"

#include <memory>

#include <shlobj.h>
#include <windows.h>

namespace velinfo {

namespace {

struct TaskMemFree {
    void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

}  // namespace

std::vector<std::filesystem::path> UserGameFilesRoots()
{
    PWSTR raw = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &raw);
    const std::unique_ptr<wchar_t, TaskMemFree> path(raw);
    if (FAILED(result) || !path)
        return {};
    return {std::filesystem::path(path.get())};
}

}  // namespace velinfo
