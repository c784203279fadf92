#include "platform/file.h"

namespace velinfo {

std::optional<std::string> ReadOutsideFile(const std::filesystem::path& name, std::size_t maxBytes)
{
    const FilePtr input = OpenOutsideFile(name, FileMode::Binary);
    if (!input)
        return std::nullopt;
    // A file that says it is larger than the bound is passed over unread.
    // Otherwise the text gets room for the size the system reports at once:
    // growing it a block at a time costs ten times the reading (each new
    // size is fresh memory, copied into).
    std::string text;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(name, error);
    if (!error && size > maxBytes)
        return std::nullopt;
    text.reserve(error ? 0 : static_cast<std::size_t>(size));
    char block[16 * 1024];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, input.get())) > 0) {
        if (n > maxBytes - text.size())
            return std::nullopt;
        text.append(block, n);
    }
    if (std::ferror(input.get()))
        return std::nullopt;
    return text;
}

}  // namespace velinfo
