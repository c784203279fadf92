// The server check's socket under Windows' own rules: an ICMP "port
// unreachable" comes back as WSAECONNRESET (Wine: WSAECONNREFUSED, told at
// the next send), and a silent server is no answer within the tries.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "net/game_server.h"

namespace {

using velinfo::GameServerAnswer;

// A UDP socket on 127.0.0.1, bound to a free port, that never answers.
struct Silent {
    SOCKET s = INVALID_SOCKET;
    int port = 0;
    Silent()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Silent()
    {
        closesocket(s);
        WSACleanup();
    }
};

// Only refusals, to the end of the tries: a refusal ends nothing, since a
// reply may still follow it.
TEST(GameServerCheck, NothingListeningIsUnreachableAfterItsTries)
{
    int port = 0;
    {
        Silent gone;
        port = gone.port;
    }
    velinfo::GameServerCheckOptions options;
    options.tryInterval = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    const GameServerAnswer answer = velinfo::CheckGameServer("127.0.0.1:" + std::to_string(port), options);
    EXPECT_EQ(static_cast<int>(answer.kind), static_cast<int>(GameServerAnswer::Kind::Unreachable));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(GameServerCheck, ASilentServerIsNoAnswerAfterItsTries)
{
    Silent server;
    velinfo::GameServerCheckOptions options;
    options.tryInterval = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    const GameServerAnswer answer =
        velinfo::CheckGameServer("127.0.0.1:" + std::to_string(server.port), options);
    EXPECT_EQ(static_cast<int>(answer.kind), static_cast<int>(GameServerAnswer::Kind::NoAnswer));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
