#pragma once

#include <string>
#include <sys/types.h>

namespace velinfo::testing {

// A port on 127.0.0.1 that nothing of `socketType` (SOCK_STREAM, SOCK_DGRAM)
// listens on right now, or 0.
int FreeLoopbackPort(int socketType);

// The fake game server (fake_game_server.py) on 127.0.0.1, answering as
// `mode` says, for as long as the object lives.
class FakeGameServer {
public:
    explicit FakeGameServer(const std::string& mode, int port = 0);
    ~FakeGameServer();
    FakeGameServer(const FakeGameServer&) = delete;
    FakeGameServer& operator=(const FakeGameServer&) = delete;

    bool ok() const { return m_ready; }
    int port() const { return m_port; }

    // A UDP port on 127.0.0.1 that nothing listens on right now.
    static int FreePort();

private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_port = 0;
    bool m_ready = false;
};

}  // namespace velinfo::testing
