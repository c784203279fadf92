#include "platform/registry.h"

#include <windows.h>

namespace velinfo {

struct RegistryKey::Handle {
    HKEY key = nullptr;
    ~Handle()
    {
        if (key)
            RegCloseKey(key);
    }
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;

bool RegistryKey::Open(const char* path)
{
    m_handle.reset();
    const wxString name = wxString::FromUTF8(path);
    // The game is a 32-bit program: a 64-bit build must look where it wrote.
    // The wide functions give the text whole whatever the system's code page.
    for (REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(0)}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.wc_str(), 0, KEY_READ | view, &key) == ERROR_SUCCESS) {
            m_handle = std::make_unique<Handle>();
            m_handle->key = key;
            return true;
        }
    }
    return false;
}

bool RegistryKey::OpenInWinePrefix(const std::filesystem::path&, const char*) { return false; }

std::optional<wxString> RegistryKey::StringValue(const char* name) const
{
    if (!m_handle)
        return std::nullopt;
    // Room for 511 characters and a terminator: a longer value does not fit.
    wchar_t buffer[512] = {};
    DWORD type = 0;
    DWORD bytes = sizeof buffer;
    if (RegQueryValueExW(m_handle->key, wxString::FromUTF8(name).wc_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // A value stored without its own terminator still ends in the zeroed
    // buffer, unless it fills the whole of it.
    if (bytes >= sizeof buffer && buffer[511] != L'\0')
        return std::nullopt;
    return wxString(buffer);
}

std::vector<wxString> RegistryKey::SubkeyNames() const
{
    std::vector<wxString> names;
    if (!m_handle)
        return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        const LONG rc = RegEnumKeyExW(m_handle->key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS || (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA))
            break;
        if (rc == ERROR_SUCCESS)
            names.emplace_back(name, length);
    }
    return names;
}

wxString RegistryKey::LocalFolder(const wxString& stored) const { return stored; }

}  // namespace velinfo
