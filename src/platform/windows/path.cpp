#include "platform/path.h"

#include <windows.h>

// Windows names are UTF-16 both in the file system and in the text.
namespace velinfo {

wxString PathText(const std::filesystem::path& path) { return wxString(path.wstring()); }

std::filesystem::path PathOf(const wxString& text) { return std::filesystem::path(text.ToStdWstring()); }

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path)
{
    // Folders open only with backup semantics; nothing is read or locked.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!ok)
        return std::nullopt;
    return FileIdentity(info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

bool IsAbsolutePath(const std::filesystem::path& path)
{
    if (path.is_absolute())
        return true;
    // \\server\share, with either separator, the server named.
    const std::wstring& text = path.native();
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    return text.size() > 2 && separator(text[0]) && separator(text[1]) && !separator(text[2]);
}

}  // namespace velinfo
