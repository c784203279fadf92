// The game server's query: the setting, the datagrams, the text of a name,
// and the whole check against a fake server on loopback.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/edition.h"
#include "net/game_server.h"
#include "support/dns_namespace.h"
#include "support/fake_game_server.h"

namespace {

using velinfo::GameServerAnswer;
using velinfo::testing::FakeGameServer;
using namespace std::string_literals;

TEST(GameServer, SettingIsHostOrHostAndPort)
{
    const auto port = [](const char* setting) {
        const auto address = velinfo::ParseGameServer(setting);
        return address ? std::to_string(address->port) + "@" + address->host : "(refused)";
    };
    EXPECT_EQ(port("velmoran2.example"), "5121@velmoran2.example");
    EXPECT_EQ(port("nwn.example.cz:5122"), "5122@nwn.example.cz");
    EXPECT_EQ(port("127.0.0.1:47914"), "47914@127.0.0.1");
    for (const char* bad : {"", ":5121", "host:", "host:0", "host:65536", "host:12345678", "host:x", "-host",
                            "host name", "a:1:2", "[::1]:5121"})
        EXPECT_EQ(port(bad), "(refused)") << bad;
}

TEST(GameServer, QueriesCarryTheLocalPortLittleEndian)
{
    EXPECT_EQ(velinfo::NameQuery(0x1234), "BNES\x34\x12\0"s);
    EXPECT_EQ(velinfo::InfoQuery(0xABCD), "BNXI\xCD\xAB"s);
}

std::string Bner(const std::string& name)
{
    return "BNERU\x01\x14\0"s + static_cast<char>(name.size()) + name;
}
std::string Bnxr(int players, int maxPlayers, const std::string& module, std::optional<std::string> version = {})
{
    std::string reply = "BNXR\x01\x14\xFC\0\x01\x28"s + static_cast<char>(players) + static_cast<char>(maxPlayers) +
                        "\0\x01\0\0\x01\x01\x64"s + static_cast<char>(module.size()) + module;
    if (version)
        reply += static_cast<char>(version->size()) + *version;
    return reply;
}

// Each field is checked against the datagram's end, and what follows the
// last one is ignored (server builds add things there); a name is bounded,
// without control, format or separator characters, UTF-8 where valid,
// else Windows-1250.
TEST(GameServer, RepliesParseWholeOrNotAtAll)
{
    struct Row {
        const char* what;
        std::string datagram;
        std::optional<std::string> name;  // UTF-8, or none for no reply
    };
    const Row names[] = {
        {"a name", Bner("Velmoran 2"), "Velmoran 2"},
        {"an empty name", Bner(""), ""},
        {"UTF-8", Bner("Příšerně žluťoučký kůň"), "Příšerně žluťoučký kůň"},
        {"Windows-1250", Bner("P\xf8\xed\x9a\x65rn\xec"), "Příšerně"},
        {"control characters dropped", Bner("Vel\x01mo\x1bran\t2\x7f"), "Velmoran2"},
        {"cut at 64 characters", Bner(std::string(200, 'x')), std::string(64, 'x')},
        {"truncated", Bner("Velmoran 2").substr(0, 12), std::nullopt},
        {"name past the datagram", Bner("Velmoran 2").substr(0, 9) + "Vel", std::nullopt},
        {"bytes after the name", Bner("Velmoran 2") + "x\x01\x02", "Velmoran 2"},
        // A right-to-left override and a line separator cannot forge a line.
        {"format and separator characters dropped", Bner("Velmoran\xe2\x80\xae 2\xe2\x80\xa8Hr\xc3\xa1\xc4\x8di: 64/64\xef\xbb\xbf"),
         "Velmoran 2Hráči: 64/64"},
        {"wrong magic", "BNEX" + Bner("Velmoran 2").substr(4), std::nullopt},
        {"the magic alone", "BNER", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Row& row : names) {
        SCOPED_TRACE(row.what);
        const std::optional<wxString> name = velinfo::ParseNameReply(row.datagram);
        if (!row.name)
            EXPECT_FALSE(name.has_value());
        else
            EXPECT_EQ(name.value_or("(none)").utf8_string(), *row.name);
    }

    const auto info = velinfo::ParseInfoReply(Bnxr(7, 64, "Velmoran", "8193.37"s));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->players, 7u);
    EXPECT_EQ(info->maxPlayers, 64u);
    EXPECT_EQ(info->module, "Velmoran");
    EXPECT_EQ(info->version, "8193.37");
    const auto noVersion = velinfo::ParseInfoReply(Bnxr(0, 255, "\xc8\x61rovn\xfd les"));
    ASSERT_TRUE(noVersion);
    EXPECT_EQ(noVersion->module.utf8_string(), "Čarovný les");
    EXPECT_TRUE(noVersion->version.empty());
    for (const std::string& bad : {Bnxr(1, 2, "m").substr(0, 15), Bnxr(1, 2, "module").substr(0, 22),
                                   "BNXX" + Bnxr(1, 2, "m").substr(4)})
        EXPECT_FALSE(velinfo::ParseInfoReply(bad)) << ::testing::PrintToString(bad);
    // What follows the module, as different server builds send it: a version
    // with more after it, a build number, bytes that are no version.
    struct Tail {
        std::string datagram;
        const char* version;
        bool build;
    };
    for (const Tail& tail : {Tail{Bnxr(1, 2, "m", "1.69"s) + "x", "1.69", false}, Tail{Bnxr(1, 2, "m", "8109"s), "8109", true},
                             Tail{Bnxr(1, 2, "m") + "\x09\x01", "", false}}) {
        const auto parsed = velinfo::ParseInfoReply(tail.datagram);
        ASSERT_TRUE(parsed) << ::testing::PrintToString(tail.datagram);
        EXPECT_EQ(parsed->module, "m");
        EXPECT_EQ(parsed->version, tail.version);
        EXPECT_EQ(parsed->versionIsBuild, tail.build);
    }
}

// The whole check against the fake server, each way it can answer.
// The edition a server plays, from the version its extended reply gives:
// 8109 is 1.69, the original game's last build; any later build, alone or
// with the Enhanced Edition's patch after a dot, is the Enhanced Edition's.
TEST(GameServer, TheVersionsBuildNamesItsEdition)
{
    using velinfo::GameEdition;
    const struct {
        const char* version;
        std::optional<GameEdition> edition;
    } rows[] = {
        {"8109", GameEdition::Original},       {"8193.37", GameEdition::Enhanced},
        {"8110", GameEdition::Enhanced},       {"1.69", GameEdition::Original},
        {"", std::nullopt},                    {"8193.", std::nullopt},
        {"8193.37b", std::nullopt},            {"v8193", std::nullopt},
        {"8193.37.1", std::nullopt},           {"12345678901", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        velinfo::ServerInfo info;
        info.version = row.version;
        const std::optional<unsigned long> build = velinfo::ServerBuild(info);
        EXPECT_EQ(build ? std::optional<GameEdition>(velinfo::EditionOfServerBuild(*build)) : std::nullopt,
                  row.edition);
    }
    EXPECT_EQ(velinfo::EditionNamed("ee"), GameEdition::Enhanced);
    EXPECT_EQ(velinfo::EditionNamed("1.69"), GameEdition::Original);
    for (const char* none : {"", "EE", "1.68", "ee "})
        EXPECT_EQ(velinfo::EditionNamed(none), std::nullopt) << none;
}

TEST(GameServer, CheckAgainstAFakeServer)
{
    using Kind = GameServerAnswer::Kind;
    struct Row {
        const char* mode;  // nullptr: nothing listens
        Kind kind;
        std::string name;
        bool info;
    };
    const Row rows[] = {
        {"at-once", Kind::Answered, "Velmoran 2", true},
        {"name-only", Kind::Answered, "Velmoran 2", false},
        {"late", Kind::Answered, "Velmoran 2", true},
        {"silent", Kind::NoAnswer, "", false},
        {nullptr, Kind::Unreachable, "", false},
        {"other-port", Kind::NoAnswer, "", false},
        {"truncated", Kind::NoAnswer, "", false},
        {"wrong-magic", Kind::NoAnswer, "", false},
        {"name-past-datagram", Kind::NoAnswer, "", false},
        {"name-after-300-bytes", Kind::Answered, std::string(64, 'y'), false},
        // As real servers and networks send them: bytes after every field,
        // the extended reply alone, a port that refuses the first try and
        // answers the second (a server restarting, a firewall's refusal).
        {"trailing-bytes", Kind::Answered, "Velmoran 2", true},
        {"info-only", Kind::Answered, "", true},
        {"refuses-then-answers", Kind::Answered, "Velmoran 2", true},
        {"long-control-name", Kind::Answered, "Velmoran 2" + std::string(54, 'x'), true},
        {"cp1250-name", Kind::Answered, "Příšerně žluťoučký kůň", true},
        {"utf8-name", Kind::Answered, "Příšerně žluťoučký kůň", true},
        {"junk-first", Kind::Answered, "Velmoran 2", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode ? row.mode : "nothing listening");
        std::optional<FakeGameServer> server;
        int port = FakeGameServer::FreePort();
        if (row.mode) {
            server.emplace(row.mode);
            ASSERT_TRUE(server->ok());
            port = server->port();
        }
        velinfo::GameServerCheckOptions options;
        options.tryInterval = std::chrono::milliseconds(row.kind == Kind::NoAnswer || row.kind == Kind::Unreachable ? 300 : 1000);
        const auto start = std::chrono::steady_clock::now();
        const GameServerAnswer answer = velinfo::CheckGameServer("127.0.0.1:" + std::to_string(port), options);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(static_cast<int>(answer.kind), static_cast<int>(row.kind));
        EXPECT_EQ(answer.name.utf8_string(), row.name);
        EXPECT_EQ(answer.info.has_value(), row.info);
        if (std::string(row.mode ? row.mode : "") == "late") {
            EXPECT_GE(answer.roundTrip.count(), 400);  // the second try's, not the first's
            EXPECT_LT(answer.roundTrip.count(), 1000);
        } else if (row.kind == Kind::Answered) {
            EXPECT_LT(answer.roundTrip.count(), 500);
        }
        if (row.kind == Kind::NoAnswer || row.kind == Kind::Unreachable) {  // three tries of 300 ms, then done
            EXPECT_LT(took, std::chrono::milliseconds(1500));
            EXPECT_GE(took, std::chrono::milliseconds(800));  // a refusal ends no try early
        }
    }
}

// A reply to the first try that comes after the second try was sent is the
// first try's: its round trip is shown, not the second's.
TEST(GameServer, ALateReplyIsTimedFromTheTryItAnswers)
{
    FakeGameServer server("late-first");
    ASSERT_TRUE(server.ok());
    const GameServerAnswer answer = velinfo::CheckGameServer("127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(static_cast<int>(answer.kind), static_cast<int>(GameServerAnswer::Kind::Answered));
    EXPECT_GE(answer.roundTrip.count(), 1100);
    EXPECT_EQ(answer.address, "127.0.0.1");
}

TEST(GameServer, PlaceholderAndUnresolvableNames)
{
    EXPECT_EQ(velinfo::CheckGameServer("velmoran2.example").kind, GameServerAnswer::Kind::NotSet);
    EXPECT_EQ(velinfo::CheckGameServer("not a setting").kind, GameServerAnswer::Kind::NotSet);
    velinfo::GameServerCheckOptions options;
    options.resolveTimeout = std::chrono::milliseconds(3000);
    // Here, without a name server or with one, it is one of the two.
    const auto kind = velinfo::CheckGameServer("velinfo-test.invalid", options).kind;
    EXPECT_TRUE(kind == GameServerAnswer::Kind::NotResolved || kind == GameServerAnswer::Kind::DnsSilent)
        << static_cast<int>(kind);
}

// Name servers as they answer: no such name and a name without an IPv4
// address are the admins' DNS; one that never answers is the player's; a
// name with two addresses is asked at both, and the one that answers is
// named. In a network namespace with a fake name server.
TEST(GameServer, WhatTheNameServersSaid)
{
    const int status = velinfo::testing::InFakeDnsNamespace([] {
        velinfo::GameServerCheckOptions options;
        options.resolveTimeout = std::chrono::milliseconds(1000);
        options.tryInterval = std::chrono::milliseconds(300);
        if (velinfo::CheckGameServer("nosuch.velinfo.example", options).kind != GameServerAnswer::Kind::NotResolved)
            return 10;
        if (velinfo::CheckGameServer("v6only.velinfo.example", options).kind != GameServerAnswer::Kind::NotResolved)
            return 11;
        const auto start = std::chrono::steady_clock::now();
        if (velinfo::CheckGameServer("hangs.velinfo.example", options).kind != GameServerAnswer::Kind::DnsSilent)
            return 12;
        if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(900))
            return 13;  // it must have waited for the name server
        FakeGameServer server("at-once");
        if (!server.ok())
            return 14;
        const GameServerAnswer answer =
            velinfo::CheckGameServer("several.velinfo.example:" + std::to_string(server.port()), options);
        if (answer.kind != GameServerAnswer::Kind::Answered || answer.address != "127.0.0.1")
            return 15;
        return 0;
    });
    if (status == -1)
        GTEST_SKIP() << "network namespaces are not allowed here (unshare needs root or user namespaces)";
    EXPECT_EQ(status, 0) << "10: no such name; 11: no IPv4 address; 12/13: a silent name server; 14: no fake "
                            "server; 15: the second address did not answer";
}

// A firewall on the way refuses one of the two queries (iptables' REJECT
// sends "port unreachable" for the extended query, from the server's side)
// while the server answers the other: the refusal comes first on the
// socket, the reply after it, and the reply wins. In a network namespace of
// its own, so that the rule touches nothing else.
TEST(GameServer, AReplyAfterARefusalOnTheSameSocketWins)
{
    const int status = velinfo::testing::InFakeDnsNamespace([] {
        FakeGameServer server("at-once");
        if (!server.ok())
            return 10;
        // The extended query alone: 6 bytes, 34 in its IPv4 packet.
        const std::string rule = "iptables -A INPUT -i lo -p udp --dport " + std::to_string(server.port()) +
                                 " -m length --length 34 -j REJECT 2>/dev/null";
        if (std::system(rule.c_str()) != 0)
            return 20;
        velinfo::GameServerCheckOptions options;
        options.tries = 1;
        options.tryInterval = std::chrono::milliseconds(500);
        const GameServerAnswer answer = velinfo::CheckGameServer("127.0.0.1:" + std::to_string(server.port()), options);
        if (answer.kind != GameServerAnswer::Kind::Answered)
            return 11;
        return answer.name.empty() || answer.info ? 12 : 0;
    });
    if (status == -1 || status == 20)
        GTEST_SKIP() << "no network namespace or no iptables here";
    EXPECT_EQ(status, 0) << "10: no fake server; 11: not answered; 12: not the name's reply alone";
}

// keepAlive runs often enough for a window (every 20 ms or so), and false
// from it ends the check at once. The bench measures the window's longest
// pause; here a busy machine may stretch a gap now and then, so nine of ten
// must be short.
TEST(GameServer, KeepAliveRunsOftenAndCanStopTheCheck)
{
    FakeGameServer server("silent");
    ASSERT_TRUE(server.ok());
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    std::vector<Clock::duration> gaps;
    velinfo::GameServerCheckOptions options;
    options.keepAlive = [&] {
        const Clock::time_point now = Clock::now();
        gaps.push_back(now - last);
        last = now;
        return gaps.size() < 40;
    };
    const auto start = Clock::now();
    const GameServerAnswer answer = velinfo::CheckGameServer("127.0.0.1:" + std::to_string(server.port()), options);
    EXPECT_EQ(static_cast<int>(answer.kind), static_cast<int>(GameServerAnswer::Kind::Abandoned));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    ASSERT_EQ(gaps.size(), 40u);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LT(gaps[gaps.size() * 9 / 10], std::chrono::milliseconds(50));
}

}  // namespace
