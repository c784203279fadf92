#pragma once

#include <cstddef>
#include <memory>

#include <wx/string.h>

namespace velinfo {

// The value types the program tells apart: a plain string, or anything else.
enum class RegValueType { String, Other };

// A key under HKEY_LOCAL_MACHINE, open for reading while the object lives.
class RegistryKey {
public:
    RegistryKey();
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the key as a 32-bit program sees it, else in the default view.
    bool Open(const char* path);

    // Copies the named value, with its terminating zero, into a buffer of
    // `size` bytes. False when the key is not open, the value is missing or
    // it does not fit.
    bool QueryValue(const char* name, char* buffer, std::size_t size, RegValueType& type) const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// Turns a folder as the registry stores it into the text of a folder on this
// system.
wxString LocalFolderText(const char* stored);

}  // namespace velinfo
