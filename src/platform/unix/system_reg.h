#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Wine keeps HKEY_LOCAL_MACHINE of a prefix in the text file system.reg:
//   [Software\\BioWare\\NWN\\Neverwinter] 1797314003
//   #time=1db2f3a4c5d6e7f
//   "Location"="C:\\NWN"
// Names and texts are escaped; everything here is plain functions over it.
namespace velinfo::wine {

// Reads one escaped text as Wine writes it (\\, \", C escapes, \xNNNN for
// UTF-16 units, octal) into UTF-8, from `pos` up to the unescaped `end`.
// False when the text does not end on that line.
bool ReadEscaped(std::string_view line, std::size_t& pos, char end, std::string& out);

// The key a section line opens, unescaped; nothing for any other line.
std::optional<std::string> SectionName(std::string_view line);

struct RegValue {
    std::string name;  // empty for the key's default value (@=)
    bool isString = false;  // only "..." is a plain string (REG_SZ)
    std::string data;       // UTF-8, for strings only
};

// A value line of a section; nothing for any other line.
std::optional<RegValue> ValueLine(std::string_view line);

// The lines of a system.reg, read in large blocks (the file is megabytes
// long and read at start-up), each line without its line end. A line
// longer than kMaxLine comes back empty and flagged, so that a file without
// line ends cannot take all the memory.
class LineReader {
public:
    static constexpr std::size_t kMaxLine = 64 * 1024;

    explicit LineReader(std::FILE* file) : m_file(file) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False at the end of the file. `line` stays valid until the next call.
    bool Next(std::string_view& line, bool& overlong);
    // The same for the next line that begins with '[', from a line start.
    bool NextSection(std::string_view& line, bool& overlong);

private:
    bool Fill();

    std::FILE* m_file;
    std::size_t m_total = 0;
    char m_block[64 * 1024];
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::string m_long;  // a line that spans two blocks
};

// The values of one key; nothing when the file does not hold it.
using FoundKey = std::optional<std::vector<RegValue>>;

// Reads the system.reg at `file` once and returns the values of each of
// `keys` (names compared without case, as the registry does), in their
// order. Nothing at all when the file cannot be read.
std::vector<FoundKey> LoadKeys(const std::filesystem::path& file, const std::vector<std::string>& keys);

}  // namespace velinfo::wine
