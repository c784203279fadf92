#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Asking a game server over UDP: its name looked up without blocking the
// caller, and one socket that hears that server alone.
namespace velinfo::udp {

// An IPv4 address in network byte order.
using Ipv4 = std::uint32_t;

// Whether `text` is an IPv4 or IPv6 address in its text form, as the
// system's own parser reads one (nothing around it).
bool IsAddressText(const std::string& text);

// Looks a host name up (IPv4 only, as the game does) in the background;
// the caller polls. A numeric address is known at once. Dropping a lookup
// that has not finished leaves the system's resolver to finish alone. All
// of a name's addresses are kept (at most kMaxAddresses), in the
// resolver's order.
inline constexpr std::size_t kMaxAddresses = 8;
class NameLookup {
public:
    explicit NameLookup(const std::string& host);
    ~NameLookup();
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;

    // NotFound: the name servers said there is no such name, or it has no
    // IPv4 address; NoAnswer: no name server answered (or the resolver
    // failed otherwise).
    enum class State { Running, Found, NotFound, NoAnswer };
    // Waits at most `wait` for the lookup to end.
    State Poll(std::chrono::milliseconds wait);
    const std::vector<Ipv4>& Addresses() const { return m_addresses; }

    // What the lookup and the thread that resolves share (each platform's own).
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    State m_state = State::Running;
    std::vector<Ipv4> m_addresses;
};

// A UDP socket from an ephemeral port, connected to one address and port:
// the system delivers datagrams from that address and port only, and tells
// of an ICMP "port unreachable" that came back.
class Socket {
public:
    Socket(Ipv4 address, std::uint16_t port);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool ok() const { return m_ok; }
    // The local port, in host byte order.
    std::uint16_t LocalPort() const { return m_localPort; }
    enum class Received { Datagram, Nothing, Refused, Failed };
    // Refused when an ICMP "port unreachable" for an earlier datagram came
    // back first (on loopback it comes at once).
    Received Send(const std::string& datagram);

    // Refused when an ICMP "port unreachable" came back for a datagram sent
    // earlier that no read has told of (Wine keeps it as the socket's
    // pending error for the next send; Linux tells at the next read).
    // Nothing is sent.
    Received Poke();

    // Waits at most `wait` for one datagram of at most `maxBytes` bytes; a
    // longer one is cut there.
    Received Receive(std::string& datagram, std::size_t maxBytes, std::chrono::milliseconds wait);

private:
    std::intptr_t m_handle = -1;
    bool m_ok = false;
    std::uint16_t m_localPort = 0;
};

}  // namespace velinfo::udp
