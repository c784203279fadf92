#include "platform/registry.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <pwd.h>
#include <unistd.h>

// There is no registry here. A Linux player runs the game under Wine, and
// Wine keeps HKEY_LOCAL_MACHINE of its prefix in the text file system.reg:
// that is where the game recorded its folder.
namespace velinfo {

namespace {

std::string WinePrefix()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return home ? std::string(home) + "/.wine" : std::string();
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void AppendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads one escaped text the way Wine writes it (\\, \", C escapes, \xNNNN
// for UTF-16 units, octal), from `pos` up to the unescaped `end` character.
// Returns false when the text does not end on that line.
bool ReadEscaped(const std::string& line, std::size_t& pos, char end, std::string& out)
{
    unsigned long pendingHigh = 0;  // a high surrogate waiting for its pair
    const auto emit = [&](unsigned long unit) {
        if (pendingHigh && unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
            pendingHigh = 0;
            return;
        }
        if (pendingHigh)
            AppendUtf8(out, 0xFFFD);
        pendingHigh = 0;
        if (unit >= 0xD800 && unit <= 0xDBFF)
            pendingHigh = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            AppendUtf8(out, 0xFFFD);
        else
            AppendUtf8(out, unit);
    };
    const auto flush = [&] {
        if (pendingHigh)
            AppendUtf8(out, 0xFFFD);
        pendingHigh = 0;
    };

    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == end) {
            flush();
            return true;
        }
        if (c != '\\') {
            flush();
            out += c;
            continue;
        }
        if (pos >= line.size())
            break;
        const char e = line[pos++];
        switch (e) {
        case 'a': emit(7); break;
        case 'b': emit(8); break;
        case 'e': emit(27); break;
        case 'f': emit(12); break;
        case 'n': emit(10); break;
        case 'r': emit(13); break;
        case 't': emit(9); break;
        case 'v': emit(11); break;
        case 'x': {
            unsigned long unit = 0;
            int digits = 0;
            for (; digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0; ++digits)
                unit = unit * 16 + static_cast<unsigned long>(HexDigit(line[pos++]));
            emit(digits ? unit : 'x');
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                unsigned long unit = static_cast<unsigned long>(e - '0');
                for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= '0' &&
                                     line[pos] <= '7';
                     ++digits)
                    unit = unit * 8 + static_cast<unsigned long>(line[pos++] - '0');
                emit(unit);
            } else {
                flush();
                out += e;  // \\, \" and anything unknown stand for themselves
            }
        }
    }
    return false;
}

// The lines of system.reg, read in large blocks (the file is megabytes long
// and read at start-up), each line bounded so that a file without line ends
// cannot take all the memory. Overlong lines come back flagged.
class LineReader {
public:
    explicit LineReader(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {}
    ~LineReader()
    {
        if (m_file)
            std::fclose(m_file);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool Next(std::string& line, bool& overlong)
    {
        line.clear();
        overlong = false;
        bool any = false;
        for (;;) {
            if (m_pos == m_end) {
                if (!m_file || std::feof(m_file) || std::ferror(m_file))
                    break;
                m_end = std::fread(m_block, 1, sizeof m_block, m_file);
                m_pos = 0;
                if (m_end == 0)
                    break;
            }
            any = true;
            const char* start = m_block + m_pos;
            const char* newline = static_cast<const char*>(std::memchr(start, '\n', m_end - m_pos));
            const std::size_t n = newline ? static_cast<std::size_t>(newline - start) : m_end - m_pos;
            if (line.size() + n <= kMaxLine)
                line.append(start, n);
            else
                overlong = true;
            m_pos += n;
            if (newline) {
                ++m_pos;
                break;
            }
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return any;
    }

private:
    static constexpr std::size_t kMaxLine = 64 * 1024;
    std::FILE* m_file;
    char m_block[64 * 1024];
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

struct Value {
    std::string name;
    RegValueType type;
    std::string data;
};

// Reads system.reg once and collects the values of those of `keys` that it
// holds. Returns the index of the first of `keys` found, or -1.
int LoadKeys(const std::string& file, const std::vector<std::string>& keys,
             std::vector<std::vector<Value>>& values)
{
    values.assign(keys.size(), {});
    std::vector<bool> found(keys.size(), false);
    LineReader reader(file);
    std::string line;
    bool overlong = false;
    int current = -1;  // the wanted key whose section this is
    while (reader.Next(line, overlong)) {
        if (overlong || line.empty())
            continue;
        if (line[0] == '[') {
            current = -1;
            std::size_t pos = 1;
            std::string name;
            if (!ReadEscaped(line, pos, ']', name))
                continue;
            for (std::size_t k = 0; k < keys.size(); ++k)
                if (!found[k] && EqualsIgnoringCase(name, keys[k])) {
                    current = static_cast<int>(k);
                    found[k] = true;  // a key appears only once
                }
            continue;
        }
        if (current < 0)
            continue;
        Value value;
        std::size_t pos = 0;
        if (line.compare(0, 2, "@=") == 0) {
            pos = 2;  // the key's default value has no name
        } else if (line[0] == '"') {
            pos = 1;
            if (!ReadEscaped(line, pos, '"', value.name) || pos >= line.size() || line[pos] != '=')
                continue;
            ++pos;
        } else {
            continue;
        }
        // Only "..." is a plain string; str(2):, hex:, dword: and the rest
        // are other types.
        if (pos < line.size() && line[pos] == '"') {
            ++pos;
            if (!ReadEscaped(line, pos, '"', value.data))
                continue;
            value.type = RegValueType::String;
        } else {
            value.type = RegValueType::Other;
        }
        values[static_cast<std::size_t>(current)].push_back(std::move(value));
    }
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (found[k])
            return static_cast<int>(k);
    return -1;
}

}  // namespace

struct RegistryKey::Handle {
    std::vector<Value> values;
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;

bool RegistryKey::Open(const char* path)
{
    m_handle.reset();
    const std::string prefix = WinePrefix();
    if (prefix.empty())
        return false;
    const std::string file = prefix + "/system.reg";

    // The game is a 32-bit program: in a 64-bit prefix its keys under
    // Software live below Wow6432Node.
    std::vector<std::string> views;
    const std::string plain = path;
    const std::string software = "Software\\";
    if (EqualsIgnoringCase(plain.substr(0, software.size()), software))
        views.push_back(software + "Wow6432Node\\" + plain.substr(software.size()));
    views.push_back(plain);

    std::vector<std::vector<Value>> values;
    const int found = LoadKeys(file, views, values);
    if (found < 0)
        return false;
    m_handle = std::make_unique<Handle>();
    m_handle->values = std::move(values[static_cast<std::size_t>(found)]);
    return true;
}

bool RegistryKey::QueryValue(const char* name, char* buffer, std::size_t size,
                             RegValueType& type) const
{
    if (!m_handle || size == 0)
        return false;
    for (const Value& value : m_handle->values) {
        if (!EqualsIgnoringCase(value.name, name))
            continue;
        if (value.data.size() + 1 > size)
            return false;
        std::memset(buffer, 0, size);
        std::memcpy(buffer, value.data.data(), value.data.size());
        type = value.type;
        return true;
    }
    return false;
}

wxString LocalFolderText(const char* stored)
{
    std::string text = stored;
    // A drive-letter path is mapped through the prefix's dosdevices link.
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') {
        const std::string prefix = WinePrefix();
        std::error_code error;
        const std::string link = prefix + "/dosdevices/" +
                                 static_cast<char>(std::tolower(static_cast<unsigned char>(text[0]))) +
                                 ":";
        const std::filesystem::path root = std::filesystem::canonical(link, error);
        if (!prefix.empty() && !error) {
            std::string rest = text.substr(2);
            for (char& c : rest)
                if (c == '\\')
                    c = '/';
            std::string mapped = root.string();
            if (!rest.empty() && rest[0] != '/' && (mapped.empty() || mapped.back() != '/'))
                mapped += '/';
            if (!rest.empty() && rest[0] == '/' && !mapped.empty() && mapped.back() == '/')
                rest.erase(0, 1);
            text = mapped + rest;
        }
    }
    wxString result = wxString::FromUTF8(text.c_str());
    if (result.empty() && !text.empty())
        result = wxString(text.c_str(), wxConvISO8859_1);
    return result;
}

}  // namespace velinfo
