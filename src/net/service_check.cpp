#include "net/service_check.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "net/address_lookup.h"
#include "platform/thread.h"

namespace velinfo {

namespace {

bool Ask(const std::string& url, int seconds)
{
    AddressLookupOptions options;
    options.connectTimeout = options.dataTimeout = options.deadline = std::chrono::seconds(seconds);
    const std::optional<wxString> text = LookUpPublicAddress(url, options);
    return text && !text->empty();
}

}  // namespace

struct ServiceCheck::Shared {
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false;
    bool answered = false;
};

ServiceCheck::ServiceCheck(const std::string& url, int seconds)
    : m_shared(std::make_shared<Shared>()), m_url(url), m_seconds(seconds)
{
    m_started = RunDetached([shared = m_shared, url, seconds] {
        const bool answered = Ask(url, seconds);
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->answered = answered;
        shared->ended = true;
        shared->endedSignal.notify_all();
    });
}

ServiceCheck::~ServiceCheck() = default;

bool ServiceCheck::Answered()
{
    if (!m_started)
        return Ask(m_url, m_seconds);
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->endedSignal.wait(lock, [this] { return m_shared->ended; });
    return m_shared->answered;
}

}  // namespace velinfo
