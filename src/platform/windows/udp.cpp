#include "platform/udp.h"

#include <algorithm>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "platform/thread.h"

// Winsock wants a start per user of it; the resolver runs on a thread of
// its own, which may outlive the lookup that started it when the resolver
// hangs.
namespace velinfo::udp {

namespace {

struct WinsockUser {
    WinsockUser()
    {
        WSADATA data;
        ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockUser()
    {
        if (ok)
            WSACleanup();
    }
    bool ok = false;
};

}  // namespace

bool IsAddressText(const std::string& text)
{
    const WinsockUser winsock;
    in6_addr parsed{};
    return winsock.ok && (inet_pton(AF_INET, text.c_str(), &parsed) == 1 || inet_pton(AF_INET6, text.c_str(), &parsed) == 1);
}

struct NameLookup::Shared {
    WinsockUser winsock;
    CRITICAL_SECTION lock;
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::string host;
    bool done = false;
    bool found = false;
    std::vector<Ipv4> addresses;
    bool noSuchName = false;
    Shared() { InitializeCriticalSection(&lock); }
    ~Shared()
    {
        DeleteCriticalSection(&lock);
        if (ended)
            CloseHandle(ended);
    }
};

NameLookup::NameLookup(const std::string& host) : m_shared(std::make_shared<Shared>())
{
    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
        m_state = State::Found;
        m_addresses = {numeric.s_addr};
        return;
    }
    m_shared->host = host;
    const auto resolve = [shared = m_shared] {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        const int error = shared->winsock.ok ? getaddrinfo(shared->host.c_str(), nullptr, &hints, &found) : EAI_FAIL;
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
        EnterCriticalSection(&shared->lock);
        shared->done = true;
        shared->found = !addresses.empty();
        shared->noSuchName = error == WSAHOST_NOT_FOUND || error == WSANO_DATA || (ok && !shared->found);
        shared->addresses = std::move(addresses);
        LeaveCriticalSection(&shared->lock);
        SetEvent(shared->ended);
    };
    if (!m_shared->ended) {
        m_state = State::NoAnswer;
        return;
    }
    // No thread to be had: the caller waits for the resolver itself.
    if (!RunDetached(resolve))
        resolve();
}

NameLookup::~NameLookup() = default;

NameLookup::State NameLookup::Poll(std::chrono::milliseconds wait)
{
    if (m_state != State::Running)
        return m_state;
    WaitForSingleObject(m_shared->ended, static_cast<DWORD>(wait.count()));
    EnterCriticalSection(&m_shared->lock);
    if (m_shared->done) {
        m_state = m_shared->found ? State::Found : m_shared->noSuchName ? State::NotFound : State::NoAnswer;
        m_addresses = m_shared->addresses;
    }
    LeaveCriticalSection(&m_shared->lock);
    return m_state;
}

namespace {

WinsockUser& Winsock()
{
    static WinsockUser user;
    return user;
}

}  // namespace

Socket::Socket(Ipv4 address, std::uint16_t port)
{
    if (!Winsock().ok)
        return;
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return;
    m_handle = static_cast<std::intptr_t>(s);
    // Never blocking: a read that finds nothing returns at once.
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0)
        return;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = address;
    peer.sin_port = htons(port);
    sockaddr_in local{};
    int length = sizeof local;
    if (connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return;
    m_localPort = ntohs(local.sin_port);
    m_ok = true;
}

Socket::~Socket()
{
    if (m_handle != -1)
        closesocket(static_cast<SOCKET>(m_handle));
}

Socket::Received Socket::Send(const std::string& datagram)
{
    if (!m_ok)
        return Received::Failed;
    if (send(static_cast<SOCKET>(m_handle), datagram.data(), static_cast<int>(datagram.size()), 0) ==
        static_cast<int>(datagram.size()))
        return Received::Nothing;
    const int error = WSAGetLastError();
    return error == WSAECONNRESET || error == WSAECONNREFUSED ? Received::Refused : Received::Failed;
}

// Wine tells of a refusal neither by a read nor by the socket's readiness,
// only as the socket's pending error (which the next send would report):
// it is asked for, and nothing is sent.
Socket::Received Socket::Poke()
{
    if (!m_ok)
        return Received::Failed;
    int error = 0;
    int length = sizeof error;
    if (getsockopt(static_cast<SOCKET>(m_handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return Received::Failed;
    return error == WSAECONNRESET || error == WSAECONNREFUSED ? Received::Refused : Received::Nothing;
}

Socket::Received Socket::Receive(std::string& datagram, std::size_t maxBytes, std::chrono::milliseconds wait)
{
    if (!m_ok)
        return Received::Failed;
    WSAPOLLFD ready{static_cast<SOCKET>(m_handle), POLLRDNORM, 0};
    const int n = WSAPoll(&ready, 1, static_cast<INT>(wait.count()));
    if (n == 0)
        return Poke();  // a refusal Wine keeps as the pending error
    if (n < 0)
        return Received::Failed;
    datagram.resize(maxBytes);
    const int got = recv(static_cast<SOCKET>(m_handle), datagram.data(), static_cast<int>(maxBytes), 0);
    if (got == SOCKET_ERROR) {
        datagram.clear();
        switch (WSAGetLastError()) {
        case WSAECONNRESET:  // an ICMP "port unreachable" came back (Wine says refused)
        case WSAECONNREFUSED:
            return Received::Refused;
        case WSAEMSGSIZE:  // longer than we take: cut, as on Linux
            datagram.resize(maxBytes);
            return Received::Datagram;
        case WSAEWOULDBLOCK:
            return Received::Nothing;
        default:
            return Received::Failed;
        }
    }
    datagram.resize(static_cast<std::size_t>(got));
    return Received::Datagram;
}

}  // namespace velinfo::udp
