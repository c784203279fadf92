#include "game/cd_key.h"

#include <cstring>

#include "base/text.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/listing.h"
#include "platform/path.h"

namespace velinfo {

namespace {

// The full CD key is a secret: whatever buffer held it is cleared before it
// is given back, in a way the compiler may not drop.
void Wipe(void* data, std::size_t size)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--)
        *p++ = 0;
}

// The key file, open for reading in text mode with a stdio buffer of our
// own, so that the copy stdio makes of the file can be wiped as well.
class KeyFile {
public:
    // The file the game itself reads under that name (its VirtualStore copy
    // on Windows, where one was made).
    explicit KeyFile(const wxString& name) : m_file(Open(PathOf(name)))
    {
        if (m_file)
            std::setvbuf(m_file.get(), m_buffer, _IOFBF, sizeof m_buffer);
    }
    ~KeyFile()
    {
        m_file.reset();
        Wipe(m_buffer, sizeof m_buffer);
    }
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;

    std::FILE* get() const { return m_file.get(); }

private:
    static FilePtr Open(const std::filesystem::path& name)
    {
        return OpenOutsideFile(VirtualStoreCopy(name).value_or(name), FileMode::Text);
    }

    char m_buffer[1024];
    FilePtr m_file;
};

// A key file is well under 1 KiB. One that goes on past this is no key
// file (a name linked to /proc can read on for ever), whatever size the
// system reports for it.
constexpr std::size_t kMaxKeyFileRead = 64 * 1024;

// The chunks of a key file as fgets with 128 gives them: at most 127 bytes,
// up to and including a line end. Their lengths are counted as they are
// read, since a NUL byte may stand inside a line, and Windows' text-mode
// ftell is no byte count (it can go negative for a file with LF line ends).
// A file that begins with a UTF-16 byte-order mark (Notepad's "Unicode")
// is read as Windows' own INI reader reads it: one character a code unit,
// each one outside ASCII as '?' (a key is ASCII).
class ChunkReader {
public:
    explicit ChunkReader(std::FILE* file) : m_file(file) {}

    // False at the end of the file, on a read error, or once the reads have
    // gone past kMaxKeyFileRead bytes.
    bool Next(char (&chunk)[128], std::size_t& length)
    {
        if (m_first)
            DetectEncoding();
        length = 0;
        int c = 0;
        while (length < sizeof chunk - 1 && (c = NextCharacter()) != EOF) {
            chunk[length++] = static_cast<char>(c);
            if (c == '\n')
                break;
        }
        chunk[length] = '\0';
        if (length == 0 || std::ferror(m_file) || m_read > kMaxKeyFileRead)
            return false;
        // Windows editors begin a UTF-8 file with a byte-order mark; it is no
        // part of the first line.
        if (m_first && length >= 3 && std::memcmp(chunk, "\xEF\xBB\xBF", 3) == 0) {
            length -= 3;
            std::memmove(chunk, chunk + 3, length + 1);
        }
        m_first = false;
        return true;
    }

private:
    enum class Encoding { Bytes, Utf16Le, Utf16Be };

    int Byte()
    {
        if (m_pendingCount > 0)
            return m_pending[--m_pendingCount];
        const int c = std::getc(m_file);
        m_read += c != EOF;
        return c;
    }

    void DetectEncoding()
    {
        const int first = Byte();
        const int second = first == EOF ? EOF : Byte();
        if (first == 0xFF && second == 0xFE) {
            m_encoding = Encoding::Utf16Le;
            return;
        }
        if (first == 0xFE && second == 0xFF) {
            m_encoding = Encoding::Utf16Be;
            return;
        }
        // Not a mark: both bytes are read again, in their order.
        if (second != EOF)
            m_pending[m_pendingCount++] = second;
        if (first != EOF)
            m_pending[m_pendingCount++] = first;
    }

    int NextCharacter()
    {
        if (m_encoding == Encoding::Bytes)
            return Byte();
        const int a = Byte();
        const int b = a == EOF ? EOF : Byte();
        if (b == EOF)
            return EOF;  // half a code unit is no character
        const unsigned unit = m_encoding == Encoding::Utf16Le ? unsigned(a) | unsigned(b) << 8
                                                              : unsigned(a) << 8 | unsigned(b);
        return unit < 0x80 ? int(unit) : '?';
    }

    std::FILE* m_file;
    std::size_t m_read = 0;
    bool m_first = true;
    Encoding m_encoding = Encoding::Bytes;
    int m_pending[2] = {};
    int m_pendingCount = 0;
};

constexpr char kPrefix[] = "Key1=";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;

// The public key is the characters at positions 1, 3, 6, 8, 10, 13, 15 and
// 18 of the key text: every second key character of a key written as groups
// of five joined by dashes, dashes not counted.
constexpr std::size_t kPositions[8] = {1, 3, 6, 8, 10, 13, 15, 18};

std::optional<wxString> PublicKeyFromLine(char* key)
{
    std::size_t length = std::strlen(key);
    if (length == 0)
        return std::nullopt;
    // Trailing line ends, tabs and other control bytes go; spaces stay, and
    // so does the key text's first byte.
    std::size_t last = length - 1;
    while (last != 0 && static_cast<unsigned char>(key[last]) < 32)
        key[last--] = '\0';
    length = last + 1;
    // A key text too short for all eight positions is no key: rather than a
    // public key with characters missing, which a server admin would take
    // for the real one, the player is told that no key was found. One
    // character counts as missing in any case.
    if (last == 0 || length <= kPositions[7])
        return std::nullopt;
    char publicKey[8];
    for (std::size_t i = 0; i < 8; ++i)
        publicKey[i] = key[kPositions[i]];
    return FromWindows1250(publicKey, sizeof publicKey);
}

// A section header line of cdkey.ini, "[NWN1]" as written, with nothing but
// white space or a line end after it.
bool IsSection(const char* chunk, const char* header)
{
    const std::size_t n = std::strlen(header);
    if (std::strncmp(chunk, header, n) != 0)
        return false;
    for (const char* p = chunk + n; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return false;
    return true;
}

}  // namespace

std::optional<wxString> PublicKeyFromNwnCdKeyIni(std::FILE* file)
{
    // 127 bytes a read, as fgets with 128 gives them: a longer line comes in
    // several chunks, and a chunk must begin with the prefix to count.
    char chunk[128];
    std::size_t length = 0;
    std::optional<wxString> result;
    for (ChunkReader chunks(file); chunks.Next(chunk, length);) {
        if (std::strncmp(chunk, kPrefix, kPrefixLength) != 0)
            continue;
        // Only the first key line counts, usable or not.
        result = PublicKeyFromLine(chunk + kPrefixLength);
        break;
    }
    Wipe(chunk, sizeof chunk);
    return result;
}

std::optional<wxString> PublicKeyFromCdKeyIni(std::FILE* file)
{
    constexpr char kKeyPrefix[] = "YourKey=";
    constexpr std::size_t kKeyPrefixLength = sizeof kKeyPrefix - 1;
    // The same chunks as the original game's file; here only a chunk that
    // begins a line counts, since sections matter.
    char chunk[128];
    std::size_t length = 0;
    std::optional<wxString> result;
    bool atLineStart = true;
    bool inGameSection = false;
    for (ChunkReader chunks(file); chunks.Next(chunk, length);) {
        const bool beginsLine = atLineStart;
        atLineStart = length > 0 && chunk[length - 1] == '\n';
        if (!beginsLine)
            continue;
        if (chunk[0] == '[') {
            inGameSection = IsSection(chunk, "[NWN1]");
        } else if (inGameSection && std::strncmp(chunk, kKeyPrefix, kKeyPrefixLength) == 0) {
            // Only the first key line of the section counts, usable or not:
            // the game leaves it empty until its multiplayer screen is opened.
            result = PublicKeyFromLine(chunk + kKeyPrefixLength);
            break;
        }
    }
    Wipe(chunk, sizeof chunk);
    return result;
}

wxString FolderToRead(const wxString& typed)
{
    // A folder of that very name wins: on Linux a name may hold quotes.
    if (IsFolder(PathOf(typed)))
        return typed;
    wxString text = typed;
    text.Trim(true).Trim(false);
    if (text.length() >= 2 && text[0] == '"' && text.Last() == '"')
        text = text.Mid(1, text.length() - 2);
    const std::filesystem::path path = PathOf(text);
    if (IsFolder(path))
        return text;
    const wxString name = PathText(path.filename());
    if ((name.IsSameAs("nwncdkey.ini", false) || name.IsSameAs("cdkey.ini", false)) && IsFolder(path.parent_path()))
        return PathText(path.parent_path());
    return typed;
}

namespace {

// Wine, which runs the original game on Linux, finds a file whatever the
// case of its name (a copy from a CD holds NWNCDKEY.INI): so does the key's
// read, where the exact name is not there. Of several such names, the
// first in the folder's sorted order (our choice; Wine takes whichever the
// folder lists first).
std::optional<wxString> NameInAnyCase(const wxString& folder, const char* name)
{
    const std::vector<std::filesystem::path> found =
        FolderEntries(PathOf(folder), [name](const std::filesystem::path& entry) {
            return PathText(entry.filename()).IsSameAs(name, false);
        });
    if (found.empty())
        return std::nullopt;
    return wxString::Format("%s/%s", folder, PathText(found.front().filename()));
}

}  // namespace

std::optional<KeyOfEdition> ReadPublicKeyOfEdition(const wxString& typed)
{
    // The separator is added whatever the folder text ends with, and the
    // name goes to the open call as it stands.
    const wxString folder = FolderToRead(typed);
    const auto original = [](std::optional<wxString> key) -> std::optional<KeyOfEdition> {
        if (!key)
            return std::nullopt;
        return KeyOfEdition{*key, GameEdition::Original};
    };
    if (const KeyFile file(wxString::Format("%s/nwncdkey.ini", folder)); file.get())
        return original(PublicKeyFromNwnCdKeyIni(file.get()));
    if (const std::optional<wxString> other = NameInAnyCase(folder, "nwncdkey.ini"))
        if (const KeyFile file(*other); file.get())
            return original(PublicKeyFromNwnCdKeyIni(file.get()));
    // The Enhanced Edition keeps its key in its user folder, in cdkey.ini.
    const KeyFile enhanced(wxString::Format("%s/cdkey.ini", folder));
    if (!enhanced.get())
        return std::nullopt;
    if (const std::optional<wxString> key = PublicKeyFromCdKeyIni(enhanced.get()))
        return KeyOfEdition{*key, GameEdition::Enhanced};
    return std::nullopt;
}

std::optional<wxString> ReadPublicKey(const wxString& typed)
{
    if (std::optional<KeyOfEdition> found = ReadPublicKeyOfEdition(typed))
        return found->key;
    return std::nullopt;
}

}  // namespace velinfo
