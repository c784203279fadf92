#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

namespace velinfo {

// A key under HKEY_LOCAL_MACHINE, open for reading while the object lives.
// On Linux the registry is that of a Wine prefix.
class RegistryKey {
public:
    RegistryKey();
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the key as a 32-bit program sees it, else in the default view.
    // On Linux: in the default Wine prefix ($WINEPREFIX, else ~/.wine).
    bool Open(const char* path);

    // The same in the Wine prefix at `prefix` (Linux; false elsewhere).
    bool OpenInWinePrefix(const std::filesystem::path& prefix, const char* path);

    // A plain string value (REG_SZ) that fits a 512-byte buffer with its
    // terminator, as the platform stores it. Nothing when the key is not
    // open, the value is missing, of another type, or too long.
    std::optional<wxString> StringValue(const char* name) const;

    // The names of the key's subkeys (Windows; none elsewhere).
    std::vector<wxString> SubkeyNames() const;

    // Turns a folder as this registry stores it into a folder on this
    // system (on Linux through the prefix's drive links).
    wxString LocalFolder(const wxString& stored) const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

}  // namespace velinfo
