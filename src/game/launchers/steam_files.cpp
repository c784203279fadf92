#include "game/launchers/steam_files.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/text.h"

namespace velinfo::launchers {

namespace {

// Deeper nesting than any file of Steam's has: a file that goes deeper is
// not one.
constexpr std::size_t kMaxDepth = 32;

// One quoted token of a VDF text from `pos`, with \\ and \" unescaped; false
// when the text ends before its closing quote.
bool QuotedToken(std::string_view text, std::size_t& pos, std::string& token)
{
    token.clear();
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < text.size())
            token += text[++pos];
        else
            token += c;
    }
    return false;
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A library path as Steam writes it: absolute, and whole (a NUL byte would
// cut it short on its way to the file system).
bool IsLibraryPath(const std::string& path)
{
    return !path.empty() && path[0] == '/' && path.find('\0') == std::string::npos;
}

}  // namespace

std::vector<std::string> SteamLibraryPaths(std::string_view vdf)
{
    std::vector<std::string> paths;
    std::vector<std::string> blocks;  // the keys of the blocks we are in
    std::optional<std::string> key;
    std::string token;
    for (std::size_t pos = 0; pos < vdf.size();) {
        const char c = vdf[pos];
        if (c == '/' && pos + 1 < vdf.size() && vdf[pos + 1] == '/') {
            const std::size_t end = vdf.find('\n', pos);
            pos = end == std::string_view::npos ? vdf.size() : end;
        } else if (c == '{') {
            if (blocks.size() == kMaxDepth)
                return {};
            blocks.push_back(key.value_or(std::string()));
            key.reset();
            ++pos;
        } else if (c == '}') {
            if (!blocks.empty())
                blocks.pop_back();
            key.reset();
            ++pos;
        } else if (c != '"') {
            ++pos;  // white space, and anything unquoted
        } else if (!QuotedToken(vdf, pos, token)) {
            break;
        } else if (!key) {
            key = token;
        } else {
            const bool oldEntry = blocks.size() == 1 && IsNumber(*key);
            const bool entry = blocks.size() == 2 && IsNumber(blocks[1]) && EqualsNoCase(*key, "path");
            if ((oldEntry || entry) && IsLibraryPath(token))
                paths.push_back(token);
            key.reset();
        }
    }
    return paths;
}

namespace {

// Valve's binary KeyValues: each entry is a type byte, a NUL-terminated
// name, and a value of that type; a nested block ends with the type 0x08.
enum : unsigned char {
    kBlock = 0x00,
    kString = 0x01,
    kInt32 = 0x02,
    kFloat = 0x03,
    kPointer = 0x04,
    kWideString = 0x05,
    kColor = 0x06,
    kUint64 = 0x07,
    kEnd = 0x08,
    kInt64 = 0x0A,
};

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : m_bytes(bytes) {}

    bool Byte(unsigned char& out)
    {
        if (m_pos >= m_bytes.size())
            return false;
        out = static_cast<unsigned char>(m_bytes[m_pos++]);
        return true;
    }
    bool Text(std::string& out)
    {
        const std::size_t end = m_bytes.find('\0', m_pos);
        if (end == std::string_view::npos)
            return false;
        out.assign(m_bytes.substr(m_pos, end - m_pos));
        m_pos = end + 1;
        return true;
    }
    bool Uint32(std::uint32_t& out)
    {
        if (m_bytes.size() - m_pos < 4)
            return false;
        out = 0;
        for (int i = 3; i >= 0; --i)
            out = out << 8 | static_cast<unsigned char>(m_bytes[m_pos + static_cast<std::size_t>(i)]);
        m_pos += 4;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (m_bytes.size() - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    bool SkipWideText()
    {
        for (;;) {
            if (m_bytes.size() - m_pos < 2)
                return false;
            const bool end = m_bytes[m_pos] == '\0' && m_bytes[m_pos + 1] == '\0';
            m_pos += 2;
            if (end)
                return true;
        }
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

}  // namespace

std::vector<SteamShortcut> SteamShortcuts(std::string_view vdf, std::size_t maxShortcuts)
{
    // "shortcuts" { "0" { "appid" int32, "AppName" "...", ... } "1" { ... } }:
    // the entries are the blocks at depth 2, their fields right inside them.
    std::vector<SteamShortcut> shortcuts;
    // Room for them at once: a list of thousands grown step by step spent
    // a tenth of the search moving them. No entry takes fewer than 4 bytes.
    shortcuts.reserve(std::min(maxShortcuts, vdf.size() / 4));
    BinaryReader reader(vdf);
    std::size_t depth = 0;
    SteamShortcut current;
    std::string name, text;
    unsigned char type = 0;
    while (reader.Byte(type)) {
        if (type == kEnd) {
            if (depth == 0)
                return {};
            if (depth == 2) {
                if (shortcuts.size() == maxShortcuts)
                    return shortcuts;  // the rest is more than any player has
                shortcuts.push_back(std::move(current));
            }
            if (--depth == 0)
                return shortcuts;
            continue;
        }
        if (!reader.Text(name))
            return {};
        bool ok = true;
        std::uint32_t number = 0;
        switch (type) {
        case kBlock:
            if (++depth > kMaxDepth)
                return {};
            if (depth == 2)
                current = SteamShortcut();
            break;
        case kString:
            ok = reader.Text(text);
            if (ok && depth == 2) {
                if (EqualsNoCase(name, "AppName"))
                    current.name = text;
                else if (EqualsNoCase(name, "Exe"))
                    current.exe = text;
                else if (EqualsNoCase(name, "StartDir"))
                    current.startDir = text;
                else if (EqualsNoCase(name, "LaunchOptions"))
                    current.launchOptions = text;
            }
            break;
        case kInt32:
        case kFloat:
        case kPointer:
        case kColor:
            ok = reader.Uint32(number);
            // Written as a signed number; the prefix's folder is named by
            // the same 32 bits read without a sign.
            if (ok && depth == 2 && type == kInt32 && EqualsNoCase(name, "appid"))
                current.appId = number;
            break;
        case kUint64:
        case kInt64:
            ok = reader.Skip(8);
            break;
        case kWideString:
            ok = reader.SkipWideText();
            break;
        default:
            return {};
        }
        if (!ok)
            return {};
    }
    return {};  // the file ended inside a block
}

}  // namespace velinfo::launchers
