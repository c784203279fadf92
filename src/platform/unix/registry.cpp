#include "platform/registry.h"

#include "base/text.h"
#include "platform/path.h"
#include "platform/unix/system_reg.h"
#include "platform/unix/wine_prefix.h"

// There is no registry here. A Linux player runs the game under Wine, and
// Wine keeps HKEY_LOCAL_MACHINE of its prefix in the text file system.reg:
// that is where the game recorded its folder.
namespace velinfo {

struct RegistryKey::Handle {
    std::filesystem::path prefix;
    std::vector<wine::RegValue> values;
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;

bool RegistryKey::Open(const char* path) { return OpenInWinePrefix(wine::DefaultPrefix(), path); }

bool RegistryKey::OpenInWinePrefix(const std::filesystem::path& prefix, const char* path)
{
    m_handle.reset();
    if (prefix.empty())
        return false;
    // The game is a 32-bit program: in a 64-bit prefix its keys under
    // Software live below Wow6432Node.
    std::vector<std::string> views;
    const std::string plain = path;
    const std::string software = "Software\\";
    if (StartsWithNoCase(plain, software))
        views.push_back(software + "Wow6432Node\\" + plain.substr(software.size()));
    views.push_back(plain);

    std::optional<wine::FoundKey> found = wine::LoadFirstKey(prefix / "system.reg", views);
    if (!found)
        return false;
    m_handle = std::make_unique<Handle>();
    m_handle->prefix = prefix;
    m_handle->values = std::move(found->values);
    return true;
}

std::optional<wxString> RegistryKey::StringValue(const char* name) const
{
    if (!m_handle)
        return std::nullopt;
    for (const wine::RegValue& value : m_handle->values) {
        if (!EqualsNoCase(value.name, name))
            continue;
        // The first value of that name decides, as the registry has only one.
        if (!value.isString || value.data.size() + 1 > 512)
            return std::nullopt;
        return FromUtf8OrLatin1(value.data);
    }
    return std::nullopt;
}

std::vector<wxString> RegistryKey::SubkeyNames() const { return {}; }

wxString RegistryKey::LocalFolder(const wxString& stored) const
{
    return PathText(wine::LocalFolder(m_handle ? m_handle->prefix : std::filesystem::path(), stored.utf8_string()));
}

}  // namespace velinfo
