#include "net/address_lookup.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <curl/curl.h>

#include "base/text.h"
#include "platform/udp.h"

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

// The handles of one lookup, its own: lookups run on threads of their own
// and may overlap.
class Handles {
public:
    Handles()
    {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (initialised) {
            m_easy.reset(curl_easy_init());
            m_multi.reset(curl_multi_init());
        }
    }

    CURL* easy() const { return m_easy.get(); }
    CURLM* multi() const { return m_multi.get(); }

private:
    std::unique_ptr<CURL, EasyDeleter> m_easy;
    std::unique_ptr<CURLM, MultiDeleter> m_multi;
};

// The bounds of a lookup: on the connection (name lookup included), on each
// wait for data, and on the whole.
class Waits {
public:
    explicit Waits(const AddressLookupOptions& options) : m_options(options), m_start(Clock::now()) {}

    void DataArrived() { m_lastData = Clock::now(); }

    bool Expired(CURL* easy)
    {
        const Clock::time_point now = Clock::now();
        if (now - m_start > m_options.deadline)
            return true;
        if (!m_connected) {
            curl_off_t connectTime = 0;
            if (curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime) != CURLE_OK || connectTime <= 0)
                return now - m_start > m_options.connectTimeout;
            m_connected = true;
            m_lastData = now;
        }
        return now - m_lastData > m_options.dataTimeout;
    }

private:
    const AddressLookupOptions& m_options;
    Clock::time_point m_start;
    Clock::time_point m_lastData;
    bool m_connected = false;
};

// What the callbacks learn of the reply while it comes in.
struct Reply {
    CURL* easy = nullptr;
    Waits* waits = nullptr;
    const AddressLookupOptions* options = nullptr;
    bool headersDone = false;
    bool emptyBody = false;
    bool reported = false;
    std::string body;

    // Tells the caller once that the field may be emptied.
    void Report()
    {
        if (!reported && options->onHeaders)
            options->onHeaders();
        reported = true;
    }
    // Only a success carries the address. A redirect's body is a page
    // about the move (a host that sends plain HTTP on to HTTPS), and it is
    // never followed: the address would be the other host's view.
    bool StatusOk() const
    {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        return code >= 200 && code < 300;
    }
};

// "Content-Length: N" declares an empty body when N is zero, and also when
// it is no number at all: such a length counts as zero.
bool DeclaresEmptyBody(const std::string& line)
{
    std::size_t i = line.find(':') + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
        if (line[i] != '0')
            return false;
    return true;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto& reply = *static_cast<Reply*>(user);
    const std::string line(data, size * count);
    reply.waits->DataArrived();
    if (StartsWithNoCase(line, "HTTP/")) {
        // A status line: a new reply begins (after a 1xx, say).
        reply.emptyBody = false;
        reply.headersDone = false;
    } else if (StartsWithNoCase(line, "content-length:")) {
        reply.emptyBody = DeclaresEmptyBody(line);
    } else if (line == "\r\n" || line == "\n") {
        reply.headersDone = true;
        reply.Report();
    }
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& reply = *static_cast<Reply*>(user);
    reply.waits->DataArrived();
    if (!reply.StatusOk() || reply.emptyBody)
        return 0;  // nothing of this reply is shown: stop here
    const std::size_t n = std::min(size * count, kMaxBody - reply.body.size());
    reply.body.append(data, n);
    // Once 64 bytes are in, the rest is never read.
    return reply.body.size() >= kMaxBody ? 0 : size * count;
}

bool Configure(CURL* e, const std::string& url, curl_slist* headers, Reply& reply)
{
    const bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    // What the service's logs and filters have always seen from this program.
    curl_easy_setopt(e, CURLOPT_USERAGENT, "wxWidgets 2.x");
    // No header of curl's own beyond Host and User-Agent.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    // Straight to the service: the address it reports must be our own, not
    // a proxy's, whatever the environment says.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // The address a game server sees is the IPv4 one.
    curl_easy_setopt(e, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // An abandoned lookup must not wait on this thread for a name lookup
    // that hangs: the resolver's thread is left to finish on its own.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    // A new connection for every lookup, as HTTP/1.0 means it.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &reply);
    return ok;
}

enum class RunResult { Done, TimedOut, Abandoned };

// Whether curl has finished the transfer, whatever its verdict: the verdict
// itself adds nothing, since the body that came after the headers is shown
// however the transfer ended (closed early, cut off here after 64 bytes, or
// failed).
bool Finished(CURLM* multi)
{
    int left = 0;
    while (const CURLMsg* msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE)
            return true;
    return false;
}

// Drives the transfer until curl reports it done, a wait runs out, or
// keepAlive abandons it.
RunResult Run(CURLM* multi, CURL* easy, Waits& waits, const std::function<bool()>& keepAlive)
{
    // curl wakes the wait as soon as its sockets have news; the slice only
    // bounds how late a wait that ran out or a keepAlive is noticed.
    const int sliceMs = keepAlive ? 20 : 100;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK || Finished(multi) || !running)
            return RunResult::Done;
        if (waits.Expired(easy))
            return RunResult::TimedOut;
        if (curl_multi_poll(multi, nullptr, 0, sliceMs, nullptr) != CURLM_OK)
            return RunResult::Done;
        if (keepAlive && !keepAlive())
            return RunResult::Abandoned;
    }
}

}  // namespace

wxString ReplyText(const char* bytes, std::size_t count)
{
    const std::size_t length = std::find(bytes, bytes + count, '\0') - bytes;
    return WithoutHiddenCharacters(FromUtf8OrWindows1250(std::string_view(bytes, length)));
}

bool IsAddressReply(const wxString& text)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    return !trimmed.empty() && trimmed.IsAscii() && udp::IsAddressText(trimmed.ToStdString());
}

std::optional<wxString> LookUpPublicAddress(const std::string& url, const AddressLookupOptions& options)
{
    Waits waits(options);
    Reply reply;
    reply.waits = &waits;
    reply.options = &options;

    const Handles handles;
    const std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Accept:"));
    reply.easy = handles.easy();
    if (!handles.easy() || !handles.multi() || !headers ||
        !Configure(handles.easy(), url, headers.get(), reply)) {
        reply.Report();
        return std::nullopt;
    }
    const Attached attached(handles.multi(), handles.easy());
    if (!attached.ok()) {
        reply.Report();
        return std::nullopt;
    }

    if (Run(handles.multi(), handles.easy(), waits, options.keepAlive) == RunResult::Abandoned)
        return std::nullopt;  // the window is going: the field is left alone
    reply.Report();
    if (!reply.headersDone || !reply.StatusOk() || reply.emptyBody || reply.body.empty())
        return std::nullopt;
    return ReplyText(reply.body.data(), reply.body.size());
}

}  // namespace velinfo
