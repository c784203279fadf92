#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velinfo::testing {

// What the service does with each connection, after reading the request up
// to its empty line: send `first`, then `repeat` times wait `pauseMs` and
// send `then`; close.
struct Behaviour {
    Behaviour(std::string first = {}, int pauseMs = 0, std::string then = {}, int repeat = 1)
        : first(std::move(first)), pauseMs(pauseMs), then(std::move(then)), repeat(repeat)
    {
    }
    std::string first;
    int pauseMs;
    std::string then;
    int repeat;
};

// A scriptable HTTP service on 127.0.0.1 that records every raw request.
class TestService {
public:
    explicit TestService(Behaviour behaviour, int port = 0);
    // One behaviour per connection, in order; the last one then stays.
    explicit TestService(std::vector<Behaviour> behaviours, int port = 0);
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    bool ok() const { return m_listener >= 0; }
    int port() const { return m_port; }
    std::string Url(const std::string& path = "/getip.php") const;
    std::vector<std::string> Requests() const;

private:
    void Serve();
    void Handle(int client);
    bool Pause(int ms);  // false when the service is stopping

    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Behaviour> m_behaviours;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// Connects to 127.0.0.1:port, sends `request` (if any), reads until the peer
// closes. Returns false when the connection could not be made.
bool ExchangeWithLoopback(int port, const std::string& request, std::string& reply);

// An HTTP reply with the given status line, headers and body.
std::string HttpReply(const std::string& status, const std::string& headers, const std::string& body);

}  // namespace velinfo::testing
