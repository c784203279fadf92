#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <wx/string.h>

// Is the game server there? Asked as the game's own server list asks it:
// over UDP, the server-information query ("BNES", answered "BNER" with the
// server's name) and the extended one ("BNXI", answered "BNXR" with the
// player count and the module).
namespace velinfo {

inline constexpr std::uint16_t kGameServerPort = 5121;
// The placeholder a build has until it names the real server.
inline constexpr const char* kGameServerPlaceholder = "velmoran2.example";

// The game server this program was built to ask (VELINFO_GAME_SERVER).
const char* GameServerSetting();

struct GameServerAddress {
    std::string host;
    std::uint16_t port = kGameServerPort;
};
// "host" or "host:port"; nothing for anything else.
std::optional<GameServerAddress> ParseGameServer(std::string_view setting);

// The two queries, from a client whose local port is `localPort`.
std::string NameQuery(std::uint16_t localPort);
std::string InfoQuery(std::uint16_t localPort);

// A server's text is outside input: at most kMaxServerText characters,
// control, format and separator characters dropped (a bidi control or a
// line separator could forge a line of the box), UTF-8 where it is valid,
// else Windows-1250 (a Czech server's).
inline constexpr std::size_t kMaxServerText = 64;
wxString ServerText(std::string_view bytes);

// A reply to the name query, or nothing. Every field is checked against
// the datagram's end; bytes after the last field are ignored, as the
// game's own server list and the public parsers do.
std::optional<wxString> ParseNameReply(std::string_view datagram);

struct ServerInfo {
    unsigned players = 0;
    unsigned maxPlayers = 0;
    wxString module;
    wxString version;  // empty where the server gives none
    bool versionIsBuild = false;  // digits alone: the game's build number
};
// A reply to the extended query, or nothing; what follows the module is a
// version where it reads as one (server builds differ: nothing, a build
// number, a version), and is ignored otherwise.
std::optional<ServerInfo> ParseInfoReply(std::string_view datagram);
// The game's build number a version gives: "8109", or the build of
// "8193.37" (the Enhanced Edition's build and its patch); nothing for any
// other version.
std::optional<unsigned long> ServerBuild(const ServerInfo& info);

struct GameServerAnswer {
    enum class Kind {
        Answered,     // a valid reply to either query came
        NoAnswer,     // nothing valid within the tries
        Unreachable,  // only refusals came (ICMP "port unreachable", from
                      // the server's machine or any firewall on the way)
        NotResolved,  // the name servers said: no such name, or no IPv4 address
        DnsSilent,    // no name server answered in time
        NotSet,       // the build names no server
        Failed,       // no socket to ask from
        Abandoned,    // keepAlive said stop
    };
    Kind kind = Kind::NoAnswer;
    // From the sending of the try that was answered to its first reply.
    std::chrono::milliseconds roundTrip{0};
    wxString name;  // empty where only the extended reply came
    std::optional<ServerInfo> info;
    std::string address;  // the address that answered, dotted
};

struct GameServerCheckOptions {
    int tries = 3;
    std::chrono::milliseconds tryInterval{1000};
    // After the name's reply, how long the extended reply may still take.
    std::chrono::milliseconds infoGrace{300};
    std::chrono::milliseconds resolveTimeout{5000};
    // Called every few milliseconds while the check runs; false abandons it.
    std::function<bool()> keepAlive;
};

// Asks the server at `setting` ("host" or "host:port"): every IPv4 address
// of the name, each try from sockets of its own, so that a late reply is
// known by the try it answers; all of them heard until the tries are over.
// A refusal does not end the check: any firewall may send one, and a
// reply that follows wins.
GameServerAnswer CheckGameServer(std::string_view setting, const GameServerCheckOptions& options = {});

}  // namespace velinfo
