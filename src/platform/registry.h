#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

namespace velinfo {

// A key under HKEY_LOCAL_MACHINE, open for reading while the object lives,
// in both registry views: as a 32-bit program sees it (the game is one, and
// its installer wrote there) and as a 64-bit one does. Windows keeps the two
// apart, and a value missing from one may be in the other. On Linux the
// registry is that of a Wine prefix.
class RegistryKey {
public:
    RegistryKey();
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the key in every view that has it; false when none has.
    // On Linux: in the default Wine prefix ($WINEPREFIX, else ~/.wine).
    bool Open(const char* path);

    // The same in the Wine prefix at `prefix` (Linux; false elsewhere).
    bool OpenInWinePrefix(const std::filesystem::path& prefix, const char* path);

    // A plain string value (REG_SZ) that fits a 512-byte buffer with its
    // terminator, read as Windows' readers give it: up to its first NUL.
    // Nothing when the key is not open, the value is missing, of another
    // type, or too long. The 32-bit view first, then the 64-bit one.
    std::optional<wxString> StringValue(const char* name) const;
    // The same value from each view that holds a usable one, 32-bit first.
    std::vector<wxString> StringValues(const char* name) const;

    // The names of the key's subkeys in either view (Windows; none elsewhere).
    std::vector<wxString> SubkeyNames() const;

    // Turns a folder as this registry stores it into a folder on this
    // system (on Linux through the prefix's drive links).
    wxString LocalFolder(const wxString& stored) const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

}  // namespace velinfo
