#include "info/address_lookup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include <curl/curl.h>

#include "info/cp1250.h"

namespace velinfo {

namespace {

constexpr std::size_t kMaxBody = 64;

using Clock = std::chrono::steady_clock;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Removes the transfer from the multi handle before either goes away.
class Attached {
public:
    Attached(CURLM* multi, CURL* easy) : m_multi(multi), m_easy(easy)
    {
        m_ok = curl_multi_add_handle(multi, easy) == CURLM_OK;
    }
    ~Attached()
    {
        if (m_ok)
            curl_multi_remove_handle(m_multi, m_easy);
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    bool ok() const { return m_ok; }

private:
    CURLM* m_multi;
    CURL* m_easy;
    bool m_ok;
};

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

struct Transfer {
    const AddressLookupOptions* options = nullptr;
    bool statusOk = false;
    bool headersDone = false;
    bool emptyBody = false;  // a declared length of zero, or one that is no number
    bool reported = false;
    std::string body;
    Clock::time_point lastData;

    void Report()
    {
        if (!reported && options->onHeaders)
            options->onHeaders();
        reported = true;
    }
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    t.lastData = Clock::now();
    if (StartsWithNoCase(line, "HTTP/")) {
        // A status line: a new reply begins (after a 1xx, say).
        const std::size_t space = line.find(' ');
        const char digit = space == std::string::npos || space + 1 >= line.size() ? '\0' : line[space + 1];
        t.statusOk = digit == '1' || digit == '2' || digit == '3';
        t.emptyBody = false;
        t.headersDone = false;
    } else if (StartsWithNoCase(line, "content-length:")) {
        std::size_t i = std::strlen("content-length:");
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // A length that does not begin with a digit counts as zero.
        bool zero = i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]));
        if (!zero) {
            zero = true;
            for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
                zero = zero && line[i] == '0';
        }
        t.emptyBody = zero;
    } else if (line == "\r\n" || line == "\n") {
        t.headersDone = true;
        t.Report();
    }
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    t.lastData = Clock::now();
    if (!t.statusOk || t.emptyBody)
        return 0;  // nothing of this reply is shown: stop here
    const std::size_t n = std::min(size * count, kMaxBody - t.body.size());
    t.body.append(data, n);
    // Once 64 bytes are in, the rest is never read.
    return t.body.size() >= kMaxBody ? 0 : size * count;
}

// The handles of one lookup. Setting them up costs about as much as the
// whole exchange with a nearby service, so one pair is kept for the
// program's lifetime and reset before each use; a lookup started while it is
// in use (from inside keepAlive) gets a pair of its own.
class Handles {
public:
    Handles()
    {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        static std::unique_ptr<CURL, EasyDeleter> sharedEasy(initialised ? curl_easy_init() : nullptr);
        static std::unique_ptr<CURLM, MultiDeleter> sharedMulti(initialised ? curl_multi_init() : nullptr);
        static bool inUse = false;
        if (!inUse && sharedEasy && sharedMulti) {
            inUse = true;
            m_inUse = &inUse;
            m_easy = sharedEasy.get();
            m_multi = sharedMulti.get();
            curl_easy_reset(m_easy);
        } else if (initialised) {
            m_ownEasy.reset(curl_easy_init());
            m_ownMulti.reset(curl_multi_init());
            m_easy = m_ownEasy.get();
            m_multi = m_ownMulti.get();
        }
    }
    ~Handles()
    {
        if (m_inUse)
            *m_inUse = false;
    }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;

    CURL* easy() const { return m_easy; }
    CURLM* multi() const { return m_multi; }

private:
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    bool* m_inUse = nullptr;
    std::unique_ptr<CURL, EasyDeleter> m_ownEasy;
    std::unique_ptr<CURLM, MultiDeleter> m_ownMulti;
};

}  // namespace

wxString ReplyText(const char* bytes, std::size_t count)
{
    const std::size_t length = std::find(bytes, bytes + count, '\0') - bytes;
    const std::string text(bytes, length);
    const wxString utf8 = wxString::FromUTF8(text.data(), text.size());
    if (!utf8.empty() || text.empty())
        return utf8;
    return FromWindows1250(text.data(), text.size());
}

std::optional<wxString> LookUpPublicAddress(const std::string& url, const AddressLookupOptions& options)
{
    Transfer t;
    t.options = &options;

    const Handles handles;
    // No header of curl's own beyond Host and User-Agent.
    std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Accept:"));
    if (!handles.easy() || !handles.multi() || !headers) {
        t.Report();
        return std::nullopt;
    }
    CURL* e = handles.easy();
    CURLM* const multi = handles.multi();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "wxWidgets 2.x");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    // Straight to the service: the address it reports must be our own, not
    // a proxy's, whatever the environment says.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // The address a game server sees is the IPv4 one.
    curl_easy_setopt(e, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A new connection for every lookup, as HTTP/1.0 means it.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

    Attached attached(multi, e);
    if (!attached.ok()) {
        t.Report();
        return std::nullopt;
    }

    // The waits are measured here rather than by curl, so that time the
    // window spends in keepAlive (an open About box, say) is not counted.
    Clock::time_point start = Clock::now();
    t.lastData = start;
    bool connected = false;
    const int slice = options.keepAlive ? 20 : 100;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (!running)
            break;
        const Clock::time_point now = Clock::now();
        if (!connected) {
            curl_off_t connectTime = 0;
            if (curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
                connected = true;
                t.lastData = now;
            } else if (now - start > options.connectTimeout) {
                break;
            }
        }
        if (connected && now - t.lastData > options.dataTimeout)
            break;
        curl_multi_poll(multi, nullptr, 0, slice, nullptr);
        if (options.keepAlive) {
            const Clock::time_point before = Clock::now();
            const bool goOn = options.keepAlive();
            const auto spent = Clock::now() - before;
            start += spent;
            t.lastData += spent;
            if (!goOn)
                return std::nullopt;
        }
    }

    t.Report();
    if (!t.headersDone || !t.statusOk || t.emptyBody || t.body.empty())
        return std::nullopt;
    return ReplyText(t.body.data(), t.body.size());
}

}  // namespace velinfo
