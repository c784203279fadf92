// The address lookup against a scriptable service on loopback.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <net/if.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "net/address_lookup.h"
#include "support/dns_namespace.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_service.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using velinfo::AddressLookupOptions;
using velinfo::LookUpPublicAddress;
using velinfo::testing::Behaviour;
using velinfo::testing::HttpReply;
using velinfo::testing::ScopedEnv;
using velinfo::testing::TestService;

constexpr const char* kNothing = nullptr;

struct Case {
    const char* name;
    Behaviour behaviour;
    const char* expected;  // UTF-8, or kNothing
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Outcome {
    std::optional<wxString> text;
    int headerReports = 0;
    double seconds = 0;
};

Outcome LookUp(const std::string& url, AddressLookupOptions options = {})
{
    Outcome outcome;
    options.connectTimeout = 1000ms;
    options.dataTimeout = 500ms;
    options.deadline = 1500ms;
    options.onHeaders = [&outcome] { ++outcome.headerReports; };
    const auto start = std::chrono::steady_clock::now();
    outcome.text = LookUpPublicAddress(url, options);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

class ReplyTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReplyTest, FieldText)
{
    const Case& c = GetParam();
    TestService service(c.behaviour);
    ASSERT_TRUE(service.ok());
    const Outcome outcome = LookUp(service.Url());
    if (c.expected == kNothing)
        EXPECT_FALSE(outcome.text.has_value()) << outcome.text->utf8_string();
    else
        EXPECT_EQ(outcome.text.value_or("(nothing)").utf8_string(), c.expected);
    EXPECT_EQ(outcome.headerReports, 1);  // the field is emptied exactly once
    EXPECT_LT(outcome.seconds, 3.0);      // the waits are bounded
}

const std::string kHeaders = "Content-Type: text/plain\r\n";
const std::string kLong(64, 'a');
std::string Ok(const std::string& body) { return HttpReply("HTTP/1.0 200 OK", kHeaders, body); }
std::string OkWithLength(const std::string& body, const std::string& length)
{
    return HttpReply("HTTP/1.0 200 OK", kHeaders + "Content-Length: " + length + "\r\n", body);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyTest,
    ::testing::Values(
        Case{"normal", {OkWithLength("203.0.113.7", "11")}, "203.0.113.7"},
        // The field shows no control character, a line end included.
        Case{"line_end_dropped", {OkWithLength("203.0.113.7\r\n", "13")}, "203.0.113.7"},
        Case{"no_content_length", {Ok("203.0.113.7")}, "203.0.113.7"},
        Case{"length_zero", {OkWithLength("", "0")}, kNothing},
        Case{"length_not_a_number", {OkWithLength("203.0.113.7", "many")}, kNothing},
        Case{"body_over_64_bytes", {Ok(kLong + "bbbb")}, kLong.c_str()},
        Case{"short_body_then_close", {OkWithLength("203.0.113.7", "40")}, "203.0.113.7"},
        Case{"zero_byte_ends_the_text", {Ok(std::string("10.0\0.0.1", 9))}, "10.0"},
        Case{"windows_1250_byte", {Ok("adresa \x9a")}, "adresa š"},
        Case{"utf8_text", {Ok("adresa š")}, "adresa š"},
        // Plain HTTP sent on to HTTPS (shared hosting, "Always Use HTTPS").
        Case{"redirect_to_https_shows_nothing",
             {HttpReply("HTTP/1.1 301 Moved Permanently",
                        "Location: https://127.0.0.1/getip.php\r\nContent-Type: text/html\r\n",
                        "<html><body>Moved Permanently</body></html>")},
             kNothing},
        Case{"temporary_redirect_shows_nothing",
             {HttpReply("HTTP/1.0 302 Found", "Location: http://127.0.0.1:1/\r\n", "moved")}, kNothing},
        Case{"other_success_status", {HttpReply("HTTP/1.0 203 Non-Authoritative Information", kHeaders, "203.0.113.7")},
             "203.0.113.7"},
        Case{"not_found_status", {HttpReply("HTTP/1.0 404 Not Found", kHeaders, "nope")}, kNothing},
        Case{"server_error_status", {HttpReply("HTTP/1.0 500 Oops", kHeaders, "oops")}, kNothing},
        Case{"garbage_status_line", {"HELLO THERE\r\n\r\n203.0.113.7"}, kNothing},
        Case{"bare_lf_lines", {"HTTP/1.0 200 OK\nContent-Length: 11\n\n203.0.113.7"}, "203.0.113.7"},
        Case{"close_before_any_byte", {""}, kNothing},
        Case{"close_in_the_headers", {"HTTP/1.0 200 OK\r\nContent-Le"}, kNothing},
        Case{"stalled_body", {OkWithLength("203.", "11"), 5000, "0.113.7"}, "203."},
        Case{"stalled_headers", {"HTTP/1.0 200 OK\r\n", 5000, "\r\n203.0.113.7"}, kNothing},
        Case{"silent_service", {"", 5000, ""}, kNothing},
        // Each line restarts the wait for data; the whole lookup still ends.
        Case{"header_line_dripped_every_200_ms", {"HTTP/1.0 200 OK\r\n", 200, "X-Drip: 1\r\n", 50}, kNothing}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A redirect to the service itself, whose next answer is an address: the
// lookup does not follow it (a redirect's page is no address, and a
// followed one could lead anywhere).
TEST(AddressLookup, FollowsNoRedirect)
{
    TestService service(std::vector<Behaviour>{
        Behaviour{HttpReply("HTTP/1.0 302 Found", "Location: /getip.php\r\n", "moved")},
        Behaviour{Ok("198.51.100.7")}});
    ASSERT_TRUE(service.ok());
    const Outcome outcome = LookUp(service.Url());
    EXPECT_FALSE(outcome.text.has_value()) << outcome.text->utf8_string();
    EXPECT_EQ(service.Requests().size(), 1u);
}

// The game server sees the player's IPv4 address: the service is asked
// over IPv4 alone, and an IPv6 service's answer never comes into the field
// (on a dual-stack network it would be an address the server never sees).
TEST(AddressLookup, AsksOverIpv4Alone)
{
    TestService service(Behaviour{Ok("203.0.113.7")});  // the IPv4 side of the port
    ASSERT_TRUE(service.ok());
    const int listener = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in6 where{};
    where.sin6_family = AF_INET6;
    where.sin6_addr = in6addr_loopback;
    where.sin6_port = htons(static_cast<std::uint16_t>(service.port()));
    if (bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 || listen(listener, 4) != 0) {
        close(listener);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    std::atomic<int> asked{0};
    std::thread ipv6([listener, &asked] {
        const int peer = accept(listener, nullptr, nullptr);
        if (peer < 0)
            return;
        ++asked;
        char request[1024];
        [[maybe_unused]] const ssize_t n = read(peer, request, sizeof request);
        const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n2001:db8::6";
        [[maybe_unused]] const ssize_t sent = write(peer, reply.data(), reply.size());
        close(peer);
    });
    // A name that is IPv6 alone: asked over IPv4, it has no address to ask.
    const Outcome outcome = LookUp("http://[::1]:" + std::to_string(service.port()) + "/getip.php");
    shutdown(listener, SHUT_RDWR);
    close(listener);
    ipv6.join();
    EXPECT_FALSE(outcome.text.has_value()) << outcome.text->utf8_string();
    EXPECT_EQ(asked.load(), 0) << "the lookup asked over IPv6";
}

// A service that drips a header line every second never ends the waits for
// data: the whole lookup ends at its one-minute deadline all the same, with
// nothing shown. (A minute of this test's time: the deadline itself.)
TEST(AddressLookup, EndsAtItsDeadlineHoweverTheReplyDrips)
{
    TestService service(Behaviour{"HTTP/1.0 200 OK\r\n", 1000, "X-Drip: 1\r\n", 90});
    ASSERT_TRUE(service.ok());
    const auto start = std::chrono::steady_clock::now();
    const auto text = LookUpPublicAddress(service.Url());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(text.has_value());
    EXPECT_GT(seconds, 55.0);
    EXPECT_LT(seconds, 65.0) << "the lookup went on past its deadline";
}

TEST(AddressLookup, ConnectionRefused)
{
    int port = 0;
    {
        TestService closed(Behaviour{""});
        port = closed.port();
    }
    const Outcome outcome = LookUp("http://127.0.0.1:" + std::to_string(port) + "/getip.php");
    EXPECT_FALSE(outcome.text.has_value());
    EXPECT_EQ(outcome.headerReports, 1);
    EXPECT_LT(outcome.seconds, 2.0);
}

TEST(AddressLookup, SendsExactlyThePlainRequestAndNothingToAProxy)
{
    TestService service(Behaviour{Ok("203.0.113.7")});
    TestService proxy(Behaviour{Ok("from the proxy")});
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    ScopedEnv a("HTTP_PROXY", proxyUrl.c_str()), b("http_proxy", proxyUrl.c_str()),
        c("ALL_PROXY", proxyUrl.c_str()), d("all_proxy", proxyUrl.c_str());

    EXPECT_EQ(LookUp(service.Url()).text.value_or("(nothing)"), "203.0.113.7");
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0], "GET /getip.php HTTP/1.0\r\nHost: 127.0.0.1:" +
                                         std::to_string(service.port()) +
                                         "\r\nUser-Agent: wxWidgets 2.x\r\n\r\n");
    EXPECT_TRUE(proxy.Requests().empty());
}

TEST(AddressLookup, KeepAliveRunsDuringTheWaitAndCanAbandon)
{
    TestService service(Behaviour{"", 5000, Ok("late")});
    int calls = 0;
    AddressLookupOptions options;
    options.keepAlive = [&calls] { return ++calls < 10; };
    const Outcome outcome = LookUp(service.Url(), options);
    EXPECT_FALSE(outcome.text.has_value());
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(outcome.headerReports, 0);  // abandoned: the field is left alone
    EXPECT_LT(outcome.seconds, 1.0);
}

// An abandoned lookup returns at once, also while the name lookup hangs;
// and the connection bound ends a name lookup that takes too long.
TEST(AddressLookup, LetsGoOfANameLookupThatHangs)
{
    const int status = velinfo::testing::InFakeDnsNamespace([] {
        AddressLookupOptions abandon;
        const auto start = std::chrono::steady_clock::now();
        abandon.keepAlive = [start] { return std::chrono::steady_clock::now() - start < 1s; };
        if (LookUpPublicAddress("http://hangs.velinfo.example/getip.php", abandon))
            return 10;
        const double abandoned = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        AddressLookupOptions bounded;
        bounded.connectTimeout = 1000ms;
        const auto start2 = std::chrono::steady_clock::now();
        if (LookUpPublicAddress("http://hangs.velinfo.example/getip.php", bounded))
            return 11;
        const double timedOut = std::chrono::duration<double>(std::chrono::steady_clock::now() - start2).count();
        std::printf("abandoned after %.2f s, timed out after %.2f s, %d questions to the resolver\n", abandoned,
                    timedOut, velinfo::testing::FakeDnsQuestions());
        // A resolver that failed at once would prove nothing: it must have
        // been asked, and the lookup must have waited for it until let go.
        if (velinfo::testing::FakeDnsQuestions() == 0 || abandoned < 0.9 || timedOut < 0.9)
            return 13;
        return abandoned < 1.5 && timedOut < 1.5 ? 0 : 12;
    });
    if (status == -1)
        GTEST_SKIP() << "network namespaces are not allowed here (unshare needs root or user namespaces)";
    EXPECT_EQ(status, 0) << "10/11: an address came back; 12: the lookup did not let go within 1.5 s; "
                            "13: the name lookup never hung";
}

TEST(ReplyText, ShownUpToTheFirstZeroByteWithoutHiddenCharacters)
{
    const struct {
        std::string reply;
        std::string shown;  // UTF-8
    } cases[] = {
        {"", ""},
        {"\0abc"s, ""},
        {"a\xc5", "aĹ"},  // cut UTF-8: code page
        {"203.0.113.7\r\n", "203.0.113.7"},
        // Nothing in it may act on the field or on what is copied from it.
        {"a\x1b[2Jb\tc\x7f", "a[2Jbc"},
        {"Oprava\xe2\x80\xa8Ve\xc5\x99" "ejn\xc3\xbd", "OpravaVeřejný"},  // a line separator
        {"\xe2\x80\xae" "1.2.3.4", "1.2.3.4"},                            // a bidi override
        {"1\xc2\x85" "2", "12"},                                             // a C1 control (NEL)
    };
    for (const auto& c : cases)
        EXPECT_EQ(velinfo::ReplyText(c.reply.data(), c.reply.size()).utf8_string(), c.shown)
            << "reply " << ::testing::PrintToString(c.reply);
}

TEST(ReplyText, OnlyAnAddressIsAnAddress)
{
    for (const char* text : {"203.0.113.7", "203.0.113.7\n", " 2001:db8::1 ", "::ffff:192.0.2.1"})
        EXPECT_TRUE(velinfo::IsAddressReply(wxString::FromUTF8(text))) << text;
    for (const char* text : {"", " ", "203.0.113", "203.0.113.256", "203.0.113.7.1", "0x7f.1", "203.0.113.7 x",
                             "2001:db8::1%eth0", "<html>", "1.2.3.4\xe2\x80\xa8"})
        EXPECT_FALSE(velinfo::IsAddressReply(wxString::FromUTF8(text))) << text;
}

// The real service under PHP's built-in server, asked by the real lookup.
class PhpService : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            TestService probe(Behaviour{""});
            m_port = probe.port();
        }
        const std::string script = std::string(VELINFO_SOURCE_DIR) + "/service/getip.php";
        m_pid = fork();
        if (m_pid == 0) {
            const std::string address = "127.0.0.1:" + std::to_string(m_port);
            freopen("/dev/null", "w", stderr);
            freopen("/dev/null", "w", stdout);
            execlp("php", "php", "-S", address.c_str(), script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !Reachable(); ++i)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(Reachable()) << "php -S did not start";
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Reachable() const
    {
        std::string ignored;
        return velinfo::testing::ExchangeWithLoopback(m_port, "", ignored);
    }

    // Sends `request` over a fresh connection and returns all of the reply.
    std::string Exchange(const std::string& request) const
    {
        std::string reply;
        velinfo::testing::ExchangeWithLoopback(m_port, request, reply);
        return reply;
    }

    int m_port = 0;
    pid_t m_pid = -1;
};

TEST_F(PhpService, AnswersWithTheCallersAddress)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(m_port) + "/getip.php";
    EXPECT_EQ(LookUp(url).text.value_or("(nothing)"), "127.0.0.1");
}

TEST_F(PhpService, TrustsOnlyThePeerAddressAndForbidsCaching)
{
    const std::string reply = Exchange(
        "GET /getip.php HTTP/1.0\r\nHost: x\r\nX-Forwarded-For: 198.51.100.9\r\n"
        "X-Real-IP: 198.51.100.9\r\nClient-IP: 198.51.100.9\r\n\r\n");
    const std::size_t end = reply.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos) << reply;
    EXPECT_EQ(reply.substr(end + 4), "127.0.0.1");
    EXPECT_NE(reply.find("Content-type: text/plain"), std::string::npos) << reply;
    EXPECT_EQ(reply.find("X-Powered-By"), std::string::npos) << reply;
    EXPECT_NE(reply.find("no-store"), std::string::npos) << reply;

    EXPECT_NE(Exchange("GET /other.php HTTP/1.0\r\n\r\n").find(" 404 "), std::string::npos);
    EXPECT_NE(Exchange("POST /getip.php HTTP/1.0\r\nContent-Length: 0\r\n\r\n").find(" 405 "),
              std::string::npos);
}

}  // namespace
