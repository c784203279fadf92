/*
 * Runs a test body in a forked child that has its own network and its own resolv.conf, with a
 * small name server on loopback answering by the name's prefix. The child reports over a pipe
 * whether the setup worked, then its exit status carries the body's result. The server thread
 * shares the question counter with the body.
 */
#include "support/dns_namespace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velinfo::testing {

namespace {

// Counted in the child's copy of memory, so the body sees it grow while the parent's value stays
// as it was.
std::atomic<int> g_questions{0};

// The answer to one question, as a name server writes it: the header and
// the question sent back, the flags and the answers set.
std::string Answer(const char* question, std::size_t size)
{
    if (size < 12)
        return {};
    // The question's name: its labels up to the empty one.
    std::size_t at = 12;
    std::string name;
    while (at < size && question[at] != 0) {
        const std::size_t length = static_cast<unsigned char>(question[at]);
        if (at + 1 + length > size)
            return {};
        name += std::string(question + at + 1, length) + ".";
        at += 1 + length;
    }
    // For "one.test" the labels move the offset from 12 to 16 to 21, and this step ends at 26,
    // with the type at 22 and 23.
    at += 1 + 4;  // the empty label, the type and the class
    if (at > size)
        return {};
    std::string reply(question, at);
    reply[2] = static_cast<char>(0x81);  // a response, recursion desired
    reply[3] = static_cast<char>(0x80);  // recursion available, no error
    // The copy stops after the question, so the answer, authority and additional counts must drop
    // to zero, or a client would look for records that were cut off.
    reply[6] = reply[7] = reply[8] = reply[9] = reply[10] = reply[11] = 0;
    const bool isA = static_cast<unsigned char>(question[at - 4]) == 0 && question[at - 3] == 1;
    const auto address = [&reply](unsigned char last) {
        // A pointer to the name at offset 12, type A, class IN, 60 seconds to live, and four
        // address bytes starting 127.0.0. The length is explicit because the text holds zero
        // bytes.
        reply += std::string("\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04\x7f\x00\x00", 15);
        reply += static_cast<char>(last);
    };
    if (name.rfind("v6only", 0) == 0) {
        // NOERROR, no answer: the name is there, without an IPv4 address.
    } else if (name.rfind("several", 0) == 0 && isA) {
        reply[7] = 2;
        address(3);
        address(1);
    } else if (name.rfind("one", 0) == 0 && isA) {
        reply[7] = 1;
        address(1);
    } else if (name.rfind("several", 0) != 0 && name.rfind("one", 0) != 0) {
        reply[3] = static_cast<char>(0x83);  // no such name
    }
    return reply;
}

}  // namespace

int FakeDnsQuestions() { return g_questions.load(); }

// Returns -1 when the setup fails, which includes lacking the privilege to unshare.
int InFakeDnsNamespace(const std::function<int()>& body)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        const auto give_up = [&] { (void)!write(ready[1], "n", 1); _exit(0); };
        // Private propagation keeps the bind mount below from reaching the host's
        // /etc/resolv.conf.
        if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            give_up();
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq lo{};
        std::snprintf(lo.ifr_name, sizeof lo.ifr_name, "lo");
        if (ioctl(s, SIOCGIFFLAGS, &lo) != 0)
            give_up();
        lo.ifr_flags |= IFF_UP;
        if (ioctl(s, SIOCSIFFLAGS, &lo) != 0)
            give_up();
        close(s);
        char conf[] = "/tmp/velinfo-resolv-XXXXXX";
        const int fd = mkstemp(conf);
        const std::string text = "nameserver 127.0.0.1\noptions timeout:10 attempts:2\n";
        if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size()) ||
            mount(conf, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            give_up();
        close(fd);
        // The bind mount holds the file itself, so its name in /tmp can go.
        unlink(conf);
        const int dns = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(dns, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            give_up();
        std::thread([dns] {
            char question[512];
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            // recvfrom overwrites the length, so it is reset before each call.
            for (ssize_t got; (got = recvfrom(dns, question, sizeof question, 0, reinterpret_cast<sockaddr*>(&peer),
                                              &length)) >= 0;
                 length = sizeof peer) {
                g_questions.fetch_add(1);
                // Skips the 12-byte header and the first label's length byte. A "hangs" question
                // is counted but gets no reply.
                const std::string name(question + 13, got > 13 ? std::min<ssize_t>(got - 13, 5) : 0);
                if (name == "hangs")
                    continue;
                const std::string reply = Answer(question, static_cast<std::size_t>(got));
                if (!reply.empty())
                    sendto(dns, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&peer), length);
            }
        }).detach();
        (void)!write(ready[1], "y", 1);
        std::fflush(stdout);
        const int result = body();
        std::fflush(stdout);  // _exit flushes nothing
        _exit(result);
    }
    // With this end closed, a child that dies early gives end of file, and the answer stays 'n'.
    close(ready[1]);
    char answer = 'n';
    (void)!read(ready[0], &answer, 1);
    close(ready[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (answer != 'y')
        return -1;
    // Only the low eight bits survive: a body returning -1 gives 255, and death by signal 11 gives
    // 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace velinfo::testing
