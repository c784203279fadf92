#include "platform/path.h"

#include <sys/stat.h>

#include <wx/strconv.h>

namespace velinfo {

namespace {

// Valid UTF-8 as text; any other byte as a private-use character that
// converts back to that very byte.
const wxMBConvUTF8& FileNameConversion()
{
    static const wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conversion;
}

}  // namespace

wxString PathText(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    return wxString(bytes.data(), FileNameConversion(), bytes.size());
}

std::filesystem::path PathOf(const wxString& text)
{
    const wxCharBuffer bytes = text.mb_str(FileNameConversion());
    return std::string(bytes.data(), bytes.length());
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity(info.st_dev, info.st_ino);
}

bool IsAbsolutePath(const std::filesystem::path& path) { return path.is_absolute(); }

}  // namespace velinfo
