#pragma once

#include <memory>
#include <string>

// Does the address service answer? Asked by the server check beside the
// game's query, with the refresh's own request and rules, on a thread of
// its own: the player learns whether the web works from what the check
// saw, not from a field that may be empty for other reasons (a lookup
// still running, a refresh long ago). Its answer is never shown in the
// address field.
namespace velinfo {

class ServiceCheck {
public:
    // Starts at once; gives up after `seconds`.
    ServiceCheck(const std::string& url, int seconds);
    // A check still running is let go: it ends on its own.
    ~ServiceCheck();
    ServiceCheck(const ServiceCheck&) = delete;
    ServiceCheck& operator=(const ServiceCheck&) = delete;

    // Whether the service gave an address; waits for the check's end.
    // Where no thread could be had, the request is made here and now.
    bool Answered();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::string m_url;
    int m_seconds;
    bool m_started = false;
};

}  // namespace velinfo
