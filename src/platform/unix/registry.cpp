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
    std::vector<std::vector<wine::RegValue>> views;  // the 32-bit view first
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

    auto handle = std::make_unique<Handle>();
    handle->prefix = prefix;
    for (wine::FoundKey& found : wine::LoadKeys(prefix / "system.reg", views))
        if (found)
            handle->views.push_back(std::move(*found));
    if (handle->views.empty())
        return false;
    m_handle = std::move(handle);
    return true;
}

std::vector<wxString> RegistryKey::StringValues(const char* name) const
{
    std::vector<wxString> strings;
    if (!m_handle)
        return strings;
    for (const std::vector<wine::RegValue>& values : m_handle->views) {
        for (const wine::RegValue& value : values) {
            if (!EqualsNoCase(value.name, name))
                continue;
            // The first value of that name decides, as the registry has only
            // one. Windows' readers stop at the first NUL of the data.
            if (value.isString && value.data.size() + 1 <= 512)
                strings.push_back(FromUtf8OrLatin1(value.data.substr(0, value.data.find('\0'))));
            break;
        }
    }
    return strings;
}

std::optional<wxString> RegistryKey::StringValue(const char* name) const
{
    std::vector<wxString> values = StringValues(name);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

std::vector<wxString> RegistryKey::SubkeyNames() const { return {}; }

wxString RegistryKey::LocalFolder(const wxString& stored) const
{
    return PathText(wine::LocalFolder(m_handle ? m_handle->prefix : std::filesystem::path(), stored.utf8_string()));
}

}  // namespace velinfo
