#include "platform/udp.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "platform/thread.h"

namespace velinfo::udp {

bool IsAddressText(const std::string& text)
{
    in6_addr parsed{};
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1 || inet_pton(AF_INET6, text.c_str(), &parsed) == 1;
}

// The system resolver blocks; it runs on a thread of its own, which may
// outlive the lookup that started it when the resolver hangs.
struct NameLookup::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool found = false;
    std::vector<Ipv4> addresses;
    bool noSuchName = false;
};

NameLookup::NameLookup(const std::string& host) : m_shared(std::make_shared<Shared>())
{
    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
        m_state = State::Found;
        m_addresses = {numeric.s_addr};
        return;
    }
    const auto resolve = [shared = m_shared, host] {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
        const bool ok = error == 0 && found;
        std::vector<Ipv4> addresses;
        for (const addrinfo* at = ok ? found : nullptr; at && addresses.size() < kMaxAddresses; at = at->ai_next) {
            if (at->ai_family != AF_INET || !at->ai_addr)
                continue;
            const Ipv4 address = reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr.s_addr;
            if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
                addresses.push_back(address);
        }
        if (found)
            freeaddrinfo(found);
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->done = true;
        shared->found = !addresses.empty();
        shared->noSuchName = error == EAI_NONAME || error == EAI_NODATA || error == EAI_ADDRFAMILY || (ok && !shared->found);
        shared->addresses = std::move(addresses);
        shared->ended.notify_all();
    };
    // No thread to be had: the caller waits for the resolver itself.
    if (!RunDetached(resolve))
        resolve();
}

NameLookup::~NameLookup() = default;

NameLookup::State NameLookup::Poll(std::chrono::milliseconds wait)
{
    if (m_state != State::Running)
        return m_state;
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    if (m_shared->ended.wait_for(lock, wait, [this] { return m_shared->done; })) {
        m_state = m_shared->found ? State::Found : m_shared->noSuchName ? State::NotFound : State::NoAnswer;
        m_addresses = m_shared->addresses;
    }
    return m_state;
}

Socket::Socket(Ipv4 address, std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    m_handle = fd;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = address;
    peer.sin_port = htons(port);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return;
    m_localPort = ntohs(local.sin_port);
    m_ok = true;
}

Socket::~Socket()
{
    if (m_handle >= 0)
        close(static_cast<int>(m_handle));
}

Socket::Received Socket::Send(const std::string& datagram)
{
    if (!m_ok)
        return Received::Failed;
    if (send(static_cast<int>(m_handle), datagram.data(), datagram.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(datagram.size()))
        return Received::Nothing;
    return errno == ECONNREFUSED ? Received::Refused : Received::Failed;
}

// Linux tells of a refusal at the next read.
Socket::Received Socket::Poke() { return m_ok ? Received::Nothing : Received::Failed; }

Socket::Received Socket::Receive(std::string& datagram, std::size_t maxBytes, std::chrono::milliseconds wait)
{
    if (!m_ok)
        return Received::Failed;
    datagram.resize(maxBytes);
    // What is there already is taken at once; only an empty socket waits.
    ssize_t got = recv(static_cast<int>(m_handle), datagram.data(), maxBytes, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd ready{static_cast<int>(m_handle), POLLIN, 0};
        const int n = poll(&ready, 1, static_cast<int>(wait.count()));
        if (n <= 0) {
            datagram.clear();
            return n == 0 || errno == EINTR ? Received::Nothing : Received::Failed;
        }
        got = recv(static_cast<int>(m_handle), datagram.data(), maxBytes, MSG_DONTWAIT);
    }
    if (got < 0) {
        datagram.clear();
        if (errno == ECONNREFUSED)
            return Received::Refused;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Received::Nothing : Received::Failed;
    }
    datagram.resize(static_cast<std::size_t>(got));
    return Received::Datagram;
}

}  // namespace velinfo::udp
