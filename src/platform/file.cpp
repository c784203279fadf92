#include "platform/file.h"

namespace velinfo {

std::optional<std::string> ReadOutsideFile(const std::filesystem::path& name, std::size_t maxBytes)
{
    const FilePtr input = OpenOutsideFile(name, FileMode::Binary);
    if (!input)
        return std::nullopt;
    std::string text;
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
