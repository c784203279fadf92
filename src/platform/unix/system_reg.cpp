#include "platform/unix/system_reg.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "platform/file.h"

namespace velinfo::wine {

namespace {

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

// Turns the UTF-16 units of escapes into UTF-8, pairing surrogates; a lone
// surrogate becomes U+FFFD.
class Utf16Sink {
public:
    explicit Utf16Sink(std::string& out) : m_out(out) {}

    void Unit(char32_t unit)
    {
        if (m_high && unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
            m_high = 0;
            return;
        }
        Flush();
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_high = unit;
        else
            AppendUtf8(m_out, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    void Byte(char c)
    {
        Flush();
        m_out += c;
    }
    void Flush()
    {
        if (m_high)
            AppendUtf8(m_out, 0xFFFD);
        m_high = 0;
    }

private:
    std::string& m_out;
    char32_t m_high = 0;  // a high surrogate waiting for its pair
};

// The unit of a \x escape (up to four hex digits) or an octal one (up to
// three digits), read from `pos`; `first` is the character after the
// backslash.
char32_t NumericEscape(std::string_view line, std::size_t& pos, char first)
{
    char32_t unit = 0;
    if (first == 'x') {
        int digits = 0;
        for (; digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0; ++digits)
            unit = unit * 16 + static_cast<char32_t>(HexDigit(line[pos++]));
        return digits ? unit : U'x';  // "\x" alone stands for an x
    }
    unit = static_cast<char32_t>(first - '0');
    for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7'; ++digits)
        unit = unit * 8 + static_cast<char32_t>(line[pos++] - '0');
    return unit;
}

char32_t ControlEscape(char c)
{
    switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'e': return 27;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return 0;
    }
}

// The UTF-16LE text of a hex(1) value's bytes ("43,00,3a,00"), as UTF-8,
// up to its first NUL as Windows' readers take it; false for anything but
// comma-separated pairs of hex digits.
bool HexString(std::string_view hex, std::string& out)
{
    Utf16Sink sink(out);
    int low = -1;
    bool ended = false;
    for (std::size_t pos = 0; pos < hex.size();) {
        while (pos < hex.size() && (hex[pos] == ' ' || hex[pos] == '\t'))
            ++pos;
        if (pos == hex.size())
            break;
        if (pos + 1 >= hex.size() || HexDigit(hex[pos]) < 0 || HexDigit(hex[pos + 1]) < 0)
            return false;
        const int byte = HexDigit(hex[pos]) * 16 + HexDigit(hex[pos + 1]);
        pos += 2;
        if (pos < hex.size() && hex[pos] != ',')
            return false;
        ++pos;
        if (low < 0) {
            low = byte;
            continue;
        }
        const char32_t unit = static_cast<char32_t>(byte << 8 | low);
        low = -1;
        ended = ended || unit == 0;
        if (!ended)
            sink.Unit(unit);
    }
    sink.Flush();
    return true;
}

}  // namespace

bool ReadEscaped(std::string_view line, std::size_t& pos, char end, std::string& out)
{
    Utf16Sink sink(out);
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == end) {
            sink.Flush();
            return true;
        }
        if (c != '\\') {
            sink.Byte(c);
            continue;
        }
        if (pos >= line.size())
            break;
        const char e = line[pos++];
        if (const char32_t control = ControlEscape(e))
            sink.Unit(control);
        else if (e == 'x' || (e >= '0' && e <= '7'))
            sink.Unit(NumericEscape(line, pos, e));
        else
            sink.Byte(e);  // \\, \" and anything unknown stand for themselves
    }
    return false;
}

std::optional<std::string> SectionName(std::string_view line)
{
    if (line.empty() || line[0] != '[')
        return std::nullopt;
    std::size_t pos = 1;
    std::string name;
    if (!ReadEscaped(line, pos, ']', name))
        return std::nullopt;
    return name;
}

std::optional<RegValue> ValueLine(std::string_view line)
{
    RegValue value;
    std::size_t pos = 0;
    if (line.substr(0, 2) == "@=") {
        pos = 2;
    } else if (!line.empty() && line[0] == '"') {
        pos = 1;
        if (!ReadEscaped(line, pos, '"', value.name) || pos >= line.size() || line[pos] != '=')
            return std::nullopt;
        ++pos;
    } else {
        return std::nullopt;
    }
    // str(2):, hex:, dword: and the rest are other types.
    if (pos < line.size() && line[pos] == '"') {
        ++pos;
        if (!ReadEscaped(line, pos, '"', value.data))
            return std::nullopt;
        value.isString = true;
    } else if (line.substr(pos, 7) == "hex(1):") {
        // A plain string whose data Wine could not write as text (no
        // terminator of its own): its UTF-16LE bytes.
        if (!HexString(line.substr(pos + 7), value.data))
            return std::nullopt;
        value.isString = true;
    }
    return value;
}

bool LineReader::Fill()
{
    // The open checked the size; this also bounds a file that grows.
    if (!m_file || m_total >= kMaxOutsideFileSize || std::feof(m_file) || std::ferror(m_file))
        return false;
    m_end = std::fread(m_block, 1, sizeof m_block, m_file);
    m_pos = 0;
    m_total += m_end;
    return m_end > 0;
}

bool LineReader::Next(std::string_view& line, bool& overlong)
{
    overlong = false;
    m_long.clear();
    bool any = false;
    for (;;) {
        if (m_pos == m_end && !Fill())
            break;
        any = true;
        const char* start = m_block + m_pos;
        const std::size_t left = m_end - m_pos;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', left));
        const std::size_t n = newline ? static_cast<std::size_t>(newline - start) : left;
        m_pos += newline ? n + 1 : n;
        if (newline && m_long.empty() && !overlong) {
            line = std::string_view(start, n);  // the usual case: no copy
            break;
        }
        if (m_long.size() + n <= kMaxLine)
            m_long.append(start, n);
        else
            overlong = true;
        if (newline) {
            line = m_long;
            break;
        }
        line = m_long;
    }
    // An overlong line keeps only its first byte: enough to tell a section
    // line, which ends the section before it, from any other.
    if (overlong)
        line = std::string_view(m_long).substr(0, 1);
    else if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return any;
}

namespace {

// The key as it stands between the brackets of its section line when it
// needs no escape but for its backslashes, as a registry path mostly does.
std::string EscapedKey(const std::string& key)
{
    std::string escaped;
    for (char c : key) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool IsSection(std::string_view line, const std::string& escapedKey)
{
    return line.size() > escapedKey.size() + 1 && line[escapedKey.size() + 1] == ']' &&
           EqualsNoCase(line.substr(1, escapedKey.size()), escapedKey);
}

// Whether the section name in `line` holds an escape other than "\\".
bool HasOtherEscapes(std::string_view line)
{
    for (std::size_t i = 1; i + 1 < line.size() && line[i] != ']'; ++i)
        if (line[i] == '\\' && line[++i] != '\\')
            return true;
    return false;
}

// Whether the section `line` may still name `escapedKey` once unescaped:
// the part before its first escape other than "\\" must match as written.
bool MayBeSection(std::string_view line, std::string_view escapedKey)
{
    // Called for every section line of every prefix: compared inline, a
    // byte at a time, until the first difference.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
    std::size_t i = 1, k = 0;
    while (i < line.size() && k < escapedKey.size()) {
        if (line[i] == '\\') {
            if (i + 1 >= line.size() || line[i + 1] != '\\')
                return true;  // another escape: only unescaping tells
            if (escapedKey[k] != '\\' || k + 1 >= escapedKey.size() || escapedKey[k + 1] != '\\')
                return false;
            i += 2;
            k += 2;
            continue;
        }
        if (lower(line[i]) != lower(escapedKey[k]))
            return false;
        ++i;
        ++k;
    }
    return true;
}

// Which of `keys` the section `line` opens, if any. Compared as written
// first, which settles all but the lines that carry other escapes: a
// system.reg has thousands of sections, and most are passed over here. The
// rest are unescaped only when their start still fits a key.
std::optional<std::size_t> SectionKey(std::string_view line, const std::vector<std::string>& keys,
                                      const std::vector<std::string>& escapedKeys)
{
    bool mayBe = false;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!MayBeSection(line, escapedKeys[k]))
            continue;
        if (IsSection(line, escapedKeys[k]))
            return k;
        mayBe = true;
    }
    if (!mayBe || !HasOtherEscapes(line))
        return std::nullopt;
    const std::optional<std::string> name = SectionName(line);
    for (std::size_t k = 0; name && k < keys.size(); ++k)
        if (EqualsNoCase(*name, keys[k]))
            return k;
    return std::nullopt;
}

}  // namespace

bool LineReader::NextSection(std::string_view& line, bool& overlong)
{
    // Most lines of a system.reg are values of keys nobody asked for: jump
    // from one '[' to the next instead of going line by line.
    for (;;) {
        if (m_pos == m_end) {
            const bool lineStart = m_end == 0 || m_block[m_end - 1] == '\n';
            if (!Fill())
                return false;
            if (lineStart && m_block[0] == '[')
                return Next(line, overlong);
            m_pos = 0;
        }
        const char* start = m_block + m_pos;
        const char* bracket = static_cast<const char*>(std::memchr(start, '[', m_end - m_pos));
        if (!bracket) {
            m_pos = m_end;
            continue;
        }
        m_pos = static_cast<std::size_t>(bracket - m_block);
        if (m_pos > 0 && m_block[m_pos - 1] == '\n')
            return Next(line, overlong);
        ++m_pos;
    }
}

std::vector<FoundKey> LoadKeys(const std::filesystem::path& file, const std::vector<std::string>& keys)
{
    std::vector<FoundKey> found(keys.size());
    const FilePtr input = OpenOutsideFile(file, FileMode::Binary);
    if (!input)
        return found;
    std::vector<std::string> escaped;
    for (const std::string& key : keys)
        escaped.push_back(EscapedKey(key));
    LineReader reader(input.get());
    std::string_view line;
    bool overlong = false;
    bool pending = false;  // `line` is read already and still to be looked at
    std::vector<RegValue>* current = nullptr;  // the wanted key whose section this is
    while (pending || (current ? reader.Next(line, overlong) : reader.NextSection(line, overlong))) {
        pending = false;
        if (line.empty())
            continue;
        if (line[0] == '[') {
            current = nullptr;  // even a section line too long to read ends the one before
            if (overlong)
                continue;
            const std::optional<std::size_t> k = SectionKey(line, keys, escaped);
            if (k && !found[*k]) {
                found[*k].emplace();  // a key appears only once
                current = &*found[*k];
            }
            continue;
        }
        if (!current || overlong)
            continue;
        // Wine wraps a long hex value, each line but the last ending in a
        // backslash and the next one indented.
        std::string joined;
        while (!line.empty() && line.back() == '\\' && joined.size() < LineReader::kMaxLine) {
            joined.append(line.substr(0, line.size() - 1));
            if (!reader.Next(line, overlong)) {
                line = std::string_view();
                break;
            }
            if (overlong || line.empty() || line[0] == '[') {
                pending = true;  // no continuation: a line of its own
                break;
            }
            line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        }
        if (!joined.empty() && !pending)
            joined.append(line);
        if (std::optional<RegValue> value = ValueLine(joined.empty() ? line : std::string_view(joined)))
            current->push_back(std::move(*value));
    }
    return found;
}

}  // namespace velinfo::wine
