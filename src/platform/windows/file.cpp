#include "platform/file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/path.h"

namespace velinfo {

FilePtr OpenOutsideFile(const std::filesystem::path& name, FileMode mode)
{
    if (name.native().find(L'\0') != std::wstring::npos)
        return nullptr;
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // Only a file on a disk: a named pipe or a device could block the reads.
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > kMaxOutsideFileSize) {
        CloseHandle(handle);
        return nullptr;
    }
    const int flags = _O_RDONLY | (mode == FileMode::Text ? _O_TEXT : _O_BINARY);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FilePtr file(_fdopen(fd, mode == FileMode::Text ? "r" : "rb"));
    if (!file)
        _close(fd);
    return file;
}

FilePtr OpenOutsideFile(const wxString& name, FileMode mode) { return OpenOutsideFile(PathOf(name), mode); }

}  // namespace velinfo
