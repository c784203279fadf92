#include "platform/registry.h"

#include <windows.h>

namespace velinfo {

struct RegistryKey::Handle {
    std::vector<HKEY> views;  // the 32-bit view first
    ~Handle()
    {
        for (HKEY key : views)
            RegCloseKey(key);
    }
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;

bool RegistryKey::Open(const char* path)
{
    m_handle.reset();
    const wxString name = wxString::FromUTF8(path);
    // The game is a 32-bit program: a 64-bit build must look where it wrote,
    // and in its own view too, since an opened key says nothing of the
    // other. The wide functions give the text whole whatever the code page.
    auto handle = std::make_unique<Handle>();
    for (REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.wc_str(), 0, KEY_READ | view, &key) == ERROR_SUCCESS)
            handle->views.push_back(key);
    }
    if (handle->views.empty())
        return false;
    m_handle = std::move(handle);
    return true;
}

bool RegistryKey::OpenInWinePrefix(const std::filesystem::path&, const char*) { return false; }

std::vector<wxString> RegistryKey::StringValues(const char* name) const
{
    std::vector<wxString> values;
    if (!m_handle)
        return values;
    const wxString valueName = wxString::FromUTF8(name);
    for (HKEY key : m_handle->views) {
        // Room for 511 characters and a terminator: a longer value does not fit.
        wchar_t buffer[512] = {};
        DWORD type = 0;
        DWORD bytes = sizeof buffer;
        if (RegQueryValueExW(key, valueName.wc_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            continue;
        // A value stored without its own terminator still ends in the zeroed
        // buffer, unless it fills the whole of it.
        if (bytes >= sizeof buffer && buffer[511] != L'\0')
            continue;
        values.emplace_back(buffer);  // up to the first NUL, as Windows' readers take it
    }
    return values;
}

std::optional<wxString> RegistryKey::StringValue(const char* name) const
{
    std::vector<wxString> values = StringValues(name);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

std::vector<wxString> RegistryKey::SubkeyNames() const
{
    std::vector<wxString> names;
    if (!m_handle)
        return names;
    wchar_t name[256];
    for (HKEY key : m_handle->views) {
        for (DWORD i = 0;; ++i) {
            DWORD length = 256;
            const LONG rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS || (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA))
                break;
            if (rc != ERROR_SUCCESS)
                continue;
            const wxString subkey(name, length);
            bool seen = false;
            for (const wxString& known : names)
                seen = seen || known.IsSameAs(subkey, false);
            if (!seen)
                names.push_back(subkey);
        }
    }
    return names;
}

wxString RegistryKey::LocalFolder(const wxString& stored) const { return stored; }

}  // namespace velinfo
