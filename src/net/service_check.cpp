#include "net/service_check.h"

#include <atomic>
#include <chrono>

#include "net/address_lookup.h"
#include "platform/thread.h"

namespace velinfo {

// Set by the check's thread before `ended`, read only after it.
struct ServiceCheck::Shared {
    std::atomic<bool> ended{false};
    std::atomic<bool> abandoned{false};
    bool answered = false;
};

ServiceCheck::ServiceCheck(const std::string& url, int seconds) : m_shared(std::make_shared<Shared>())
{
    const auto ask = [shared = m_shared, url, seconds] {
        AddressLookupOptions options;
        options.connectTimeout = options.dataTimeout = options.deadline = std::chrono::seconds(seconds);
        options.keepAlive = [&shared] { return !shared->abandoned.load(); };
        options.ownHandles = true;
        const std::optional<wxString> text = LookUpPublicAddress(url, options);
        shared->answered = text && !text->empty();
        shared->ended.store(true, std::memory_order_release);
    };
    if (!RunDetached(ask)) {
        // No thread to be had: the check says it does not know.
        m_shared->ended.store(true);
    }
}

ServiceCheck::~ServiceCheck() { m_shared->abandoned.store(true); }

bool ServiceCheck::Ended() const { return m_shared->ended.load(std::memory_order_acquire); }

bool ServiceCheck::Answered() const { return Ended() && m_shared->answered; }

}  // namespace velinfo
