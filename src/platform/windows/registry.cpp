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
    // The game is a 32-bit program: a 64-bit build must look where it wrote.
    for (REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(0)}) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | view, &key) == ERROR_SUCCESS) {
            m_handle = std::make_unique<Handle>();
            m_handle->key = key;
            return true;
        }
    }
    return false;
}

bool RegistryKey::QueryValue(const char* name, char* buffer, std::size_t size,
                             RegValueType& type) const
{
    if (!m_handle || size == 0)
        return false;
    ZeroMemory(buffer, size);
    DWORD regType = 0;
    DWORD bytes = static_cast<DWORD>(size);
    if (RegQueryValueExA(m_handle->key, name, nullptr, &regType, reinterpret_cast<BYTE*>(buffer),
                         &bytes) != ERROR_SUCCESS)
        return false;
    // A value stored without its own terminator that fills the whole buffer
    // would leave nothing to end the text.
    if (bytes >= size && buffer[size - 1] != '\0')
        return false;
    type = regType == REG_SZ ? RegValueType::String : RegValueType::Other;
    return true;
}

wxString LocalFolderText(const char* stored)
{
    // The A functions give the text in the system's ANSI code page.
    return wxString(stored, wxConvLibc);
}

}  // namespace velinfo
