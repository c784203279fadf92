#include "platform/file.h"

namespace velinfo {

std::optional<std::string> ReadOutsideFile(const std::filesystem::path& name, std::size_t maxBytes)
{
    const FilePtr input = OpenOutsideFile(name, FileMode::Binary);
    if (!input)
        return std::nullopt;
    // A file that says it is larger than the bound is passed over unread.
    // Otherwise it is read straight into a text of the size the system
    // reports (no block copied twice, no text grown and copied anew); a
    // file that holds more than it said grows it, up to the bound.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(name, error);
    if (!error && size > maxBytes)
        return std::nullopt;
    std::string text(error ? 0 : static_cast<std::size_t>(size), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled < text.size()) {
            const std::size_t n = std::fread(text.data() + filled, 1, text.size() - filled, input.get());
            if (n == 0)
                break;
            filled += n;
            continue;
        }
        char block[16 * 1024];
        const std::size_t n = std::fread(block, 1, sizeof block, input.get());
        if (n == 0)
            break;
        if (n > maxBytes - filled)
            return std::nullopt;
        text.append(block, n);
        filled += n;
    }
    text.resize(filled);
    if (std::ferror(input.get()))
        return std::nullopt;
    return text;
}

}  // namespace velinfo
