#include "support/test_service.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velinfo::testing {

std::string HttpReply(const std::string& status, const std::string& headers, const std::string& body)
{
    return status + "\r\n" + headers + "\r\n" + body;
}

bool ExchangeWithLoopback(int port, const std::string& request, std::string& reply)
{
    reply.clear();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected && !request.empty()) {
        (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return connected;
}

TestService::TestService(Behaviour behaviour, int port)
    : TestService(std::vector<Behaviour>{std::move(behaviour)}, port)
{
}

TestService::TestService(std::vector<Behaviour> behaviours, int port) : m_behaviours(std::move(behaviours))
{
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return;
    }
    m_listener = fd;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

TestService::~TestService()
{
    m_stop = true;
    if (m_wake[1] >= 0)
        (void)!write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0)
            close(fd);
}

std::string TestService::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> TestService::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool TestService::Pause(int ms)
{
    pollfd p{m_wake[0], POLLIN, 0};
    poll(&p, 1, ms);
    return !m_stop;
}

void TestService::Serve()
{
    while (!m_stop) {
        pollfd p[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(p, 2, -1) <= 0 || m_stop)
            continue;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            Handle(client);
            close(client);
        }
    }
}

void TestService::Handle(int client)
{
    // Read the request up to its empty line (or what comes within 2 s).
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        pollfd p[2] = {{client, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (left <= 0 || poll(p, 2, static_cast<int>(left)) <= 0 || !(p[0].revents & (POLLIN | POLLHUP)))
            break;
        char buffer[1024];
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    Behaviour behaviour;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        behaviour = m_behaviours[std::min(m_requests.size(), m_behaviours.size()) - 1];
    }
    if (!behaviour.first.empty())
        (void)!send(client, behaviour.first.data(), behaviour.first.size(), MSG_NOSIGNAL);
    for (int i = 0; i < behaviour.repeat; ++i) {
        if (behaviour.pauseMs > 0 && !Pause(behaviour.pauseMs))
            return;
        if (!behaviour.then.empty() && send(client, behaviour.then.data(), behaviour.then.size(), MSG_NOSIGNAL) < 0)
            return;
    }
}

}  // namespace velinfo::testing
