#include "net/game_server.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/text.h"
#include "platform/udp.h"

namespace velinfo {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The game's replies fit one datagram of a few hundred bytes; more is none
// of them.
constexpr std::size_t kMaxDatagram = 2048;
// Each wait for a datagram, and so the longest the window waits for its
// events.
constexpr milliseconds kSlice{20};

std::string WithPort(const char* name, std::uint16_t port)
{
    std::string query(name, 4);
    query += static_cast<char>(port & 0xFF);  // little-endian, as the game writes it
    query += static_cast<char>(port >> 8);
    return query;
}

// Reads a datagram front to back; every read checks that the bytes are
// there.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    bool Magic(std::string_view magic)
    {
        if (m_bytes.substr(0, magic.size()) != magic)
            return false;
        m_bytes.remove_prefix(magic.size());
        return true;
    }
    bool Byte(unsigned& value)
    {
        if (m_bytes.empty())
            return false;
        value = static_cast<unsigned char>(m_bytes[0]);
        m_bytes.remove_prefix(1);
        return true;
    }
    bool Skip(std::size_t count)
    {
        if (m_bytes.size() < count)
            return false;
        m_bytes.remove_prefix(count);
        return true;
    }
    // A string after its length in one byte.
    bool ShortString(std::string_view& text)
    {
        unsigned length = 0;
        if (!Byte(length) || m_bytes.size() < length)
            return false;
        text = m_bytes.substr(0, length);
        m_bytes.remove_prefix(length);
        return true;
    }
    bool AtEnd() const { return m_bytes.empty(); }

private:
    std::string_view m_bytes;
};

}  // namespace

std::optional<GameServerAddress> ParseGameServer(std::string_view setting)
{
    GameServerAddress address;
    const std::size_t colon = setting.find(':');
    address.host = std::string(setting.substr(0, colon));
    const auto hostChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    };
    if (address.host.empty() || address.host.size() > 253 ||
        !std::all_of(address.host.begin(), address.host.end(), hostChar) || address.host.front() == '-' ||
        address.host.front() == '.' || address.host.back() == '-')
        return std::nullopt;
    if (colon != std::string_view::npos) {
        const std::string_view port = setting.substr(colon + 1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            return std::nullopt;
        unsigned long value = 0;
        for (const char c : port)
            value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value == 0 || value > 65535)
            return std::nullopt;
        address.port = static_cast<std::uint16_t>(value);
    }
    return address;
}

std::string NameQuery(std::uint16_t localPort)
{
    // The last byte asks for the plain enumeration, as the game's list does.
    return WithPort("BNES", localPort) + '\0';
}

std::string InfoQuery(std::uint16_t localPort) { return WithPort("BNXI", localPort); }

wxString ServerText(std::string_view bytes)
{
    // Decoded first, then cut by characters: a cut in the middle of a UTF-8
    // sequence would make the whole text fall back to Windows-1250.
    wxString text = WithoutHiddenCharacters(FromUtf8OrWindows1250(bytes)).substr(0, kMaxServerText);
    return text.Trim(true).Trim(false);
}

std::optional<wxString> ParseNameReply(std::string_view datagram)
{
    // "BNER", the protocol ('U'), the server's port, one more byte, the name.
    Reader reader(datagram);
    std::string_view name;
    unsigned protocol = 0;
    if (!reader.Magic("BNER") || !reader.Byte(protocol) || !reader.Skip(3) || !reader.ShortString(name))
        return std::nullopt;
    return ServerText(name);
}

std::optional<ServerInfo> ParseInfoReply(std::string_view datagram)
{
    // "BNXR", the server's port, the reply's version, whether a password is
    // asked, the levels allowed, the players and their maximum, six more
    // settings of a byte each, the module; some servers add their version.
    Reader reader(datagram);
    ServerInfo info;
    std::string_view module, version;
    if (!reader.Magic("BNXR") || !reader.Skip(2 + 1 + 1 + 2) || !reader.Byte(info.players) ||
        !reader.Byte(info.maxPlayers) || !reader.Skip(7) || !reader.ShortString(module))
        return std::nullopt;
    // A version where one follows and fits; anything else there is some
    // other build's addition, and ignored.
    if (!reader.AtEnd() && !reader.ShortString(version))
        version = {};
    info.module = ServerText(module);
    info.version = ServerText(version);
    info.versionIsBuild = !info.version.empty() && info.version.find_first_not_of("0123456789") == wxString::npos;
    return info;
}

std::optional<unsigned long> ServerBuild(const ServerInfo& info)
{
    const std::string version = info.version.utf8_string();
    const std::size_t digits = version.find_first_not_of("0123456789");
    const std::size_t end = digits == std::string::npos ? version.size() : digits;
    if (end == 0 || end > 9)
        return std::nullopt;
    if (end < version.size() &&
        (version[end] != '.' || end + 1 == version.size() ||
         version.find_first_not_of("0123456789", end + 1) != std::string::npos))
        return std::nullopt;
    return std::stoul(version.substr(0, end));
}

GameServerAnswer CheckGameServer(std::string_view setting, const GameServerCheckOptions& options)
{
    GameServerAnswer answer;
    const std::optional<GameServerAddress> address = ParseGameServer(setting);
    if (!address || address->host == kGameServerPlaceholder) {
        answer.kind = GameServerAnswer::Kind::NotSet;
        return answer;
    }
    const auto keepAlive = [&options] { return !options.keepAlive || options.keepAlive(); };

    udp::NameLookup lookup(address->host);
    const Clock::time_point resolveStart = Clock::now();
    while (lookup.Poll(kSlice) == udp::NameLookup::State::Running) {
        if (!keepAlive()) {
            answer.kind = GameServerAnswer::Kind::Abandoned;
            return answer;
        }
        if (Clock::now() - resolveStart > options.resolveTimeout) {
            answer.kind = GameServerAnswer::Kind::DnsSilent;
            return answer;
        }
    }
    switch (lookup.Poll(milliseconds(0))) {
    case udp::NameLookup::State::Found: break;
    case udp::NameLookup::State::NotFound: answer.kind = GameServerAnswer::Kind::NotResolved; return answer;
    default: answer.kind = GameServerAnswer::Kind::DnsSilent; return answer;
    }

    // Each try asks every address from sockets of its own; all of them are
    // heard until the tries are over.
    struct Asked {
        Asked(udp::Ipv4 ip, std::uint16_t port) : socket(ip, port), ip(ip) {}
        udp::Socket socket;
        udp::Ipv4 ip;
        Clock::time_point sent;
        bool done = false;  // failed: nothing more comes
    };
    std::vector<std::unique_ptr<Asked>> asked;
    bool refused = false;
    std::string datagram;
    std::optional<Clock::time_point> answeredAt;
    const auto answered = [&](const Asked& from) {
        if (answeredAt)
            return;
        answeredAt = Clock::now();
        answer.roundTrip = std::chrono::duration_cast<milliseconds>(*answeredAt - from.sent);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&from.ip);
        answer.address = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) +
                         "." + std::to_string(bytes[3]);
    };
    // Where the system keeps a refusal for the next send (Wine), the
    // earlier tries' sockets are asked for one.
    const auto poke = [&] {
        for (const auto& one : asked)
            if (!one->done && one->socket.Poke() == udp::Socket::Received::Refused)
                refused = true;
    };
    for (int attempt = 0; attempt < options.tries && !answeredAt; ++attempt) {
        poke();
        const Clock::time_point sent = Clock::now();
        for (const udp::Ipv4 ip : lookup.Addresses()) {
            auto one = std::make_unique<Asked>(ip, address->port);
            if (!one->socket.ok())
                continue;
            one->sent = sent;
            for (const std::string& query : {NameQuery(one->socket.LocalPort()), InfoQuery(one->socket.LocalPort())})
                if (one->socket.Send(query) == udp::Socket::Received::Refused)
                    refused = true;  // told on the next send (Windows): an earlier query was refused
            asked.push_back(std::move(one));
        }
        if (asked.empty()) {
            answer.kind = GameServerAnswer::Kind::Failed;
            return answer;
        }
        const Clock::time_point tryEnd = sent + options.tryInterval;
        // Until the try's time is up; once a reply has come, only as long as
        // the other may still take.
        const auto waiting = [&] {
            const Clock::time_point now = Clock::now();
            return answeredAt ? (answer.name.empty() || !answer.info) && now < *answeredAt + options.infoGrace
                              : now < tryEnd;
        };
        while (waiting()) {
            if (!keepAlive()) {
                answer.kind = GameServerAnswer::Kind::Abandoned;
                return answer;
            }
            // The newest live socket waits a little; the others are only read.
            std::size_t waiter = asked.size();
            while (waiter > 0 && asked[waiter - 1]->done)
                --waiter;
            for (std::size_t i = 0; i < asked.size(); ++i) {
                Asked& one = *asked[i];
                if (one.done)
                    continue;
                const milliseconds wait = i + 1 == waiter ? kSlice / 4 : milliseconds(0);
                switch (one.socket.Receive(datagram, kMaxDatagram, wait)) {
                case udp::Socket::Received::Datagram:
                    if (std::optional<wxString> name = ParseNameReply(datagram); name && answer.name.empty()) {
                        answer.name = *name;
                        answered(one);
                    } else if (std::optional<ServerInfo> info = ParseInfoReply(datagram); info && !answer.info) {
                        answer.info = info;
                        answered(one);
                    }
                    break;
                case udp::Socket::Received::Refused:
                    // Heard on: the refusal may be a firewall's, and the
                    // server's reply may still come.
                    refused = true;
                    break;
                case udp::Socket::Received::Failed:
                    one.done = true;
                    break;
                case udp::Socket::Received::Nothing:
                    break;
                }
            }
            if (std::all_of(asked.begin(), asked.end(), [](const auto& one) { return one->done; }))
                break;  // every socket failed: nothing more can come in this try
        }
    }
    if (!answeredAt)
        poke();
    answer.kind = answeredAt ? GameServerAnswer::Kind::Answered
                  : refused  ? GameServerAnswer::Kind::Unreachable
                             : GameServerAnswer::Kind::NoAnswer;
    if (!answeredAt)
        answer.info.reset();
    return answer;
}

}  // namespace velinfo
