#include "support/fake_game_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace velinfo::testing {

int FreeLoopbackPort(int socketType)
{
    const int fd = socket(AF_INET, socketType | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

int FakeGameServer::FreePort() { return FreeLoopbackPort(SOCK_DGRAM); }

FakeGameServer::FakeGameServer(const std::string& mode, int port) : m_port(port ? port : FreePort())
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    const std::string script = VELINFO_SOURCE_DIR "/tests/support/fake_game_server.py";
    const std::string portText = std::to_string(m_port);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execlp("python3", "python3", script.c_str(), portText.c_str(), mode.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // Ready once it says so: it listens from then on.
    pollfd ready{out[0], POLLIN, 0};
    char line[16] = {};
    if (m_pid > 0 && poll(&ready, 1, 10000) == 1 && read(out[0], line, sizeof line - 1) > 0)
        m_ready = std::strncmp(line, "ready", 5) == 0;
    // Kept open while it runs: a closed pipe would end it at its next write.
    m_output = out[0];
}

FakeGameServer::~FakeGameServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0)
        close(m_output);
}

}  // namespace velinfo::testing
