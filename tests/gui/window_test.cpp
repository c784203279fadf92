// The real window, driven in a child process per scenario: each scenario
// ends the program as a user would, and the exit status is part of the check.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "gui/child_process.h"
#include "gui/scenarios.h"
#include "support/temp_dir.h"
#include "support/test_service.h"

namespace {

using velinfo::testing::ChildResult;
using velinfo::testing::RunChild;
using velinfo::testing::TempDir;

std::string g_self;

// A Wine prefix that records C:\NWN, with a key file there.
struct GamePrefix {
    TempDir dir;
    GamePrefix()
    {
        dir.Write("system.reg",
                  "WINE REGISTRY Version 2\n\n[Software\\\\BioWare\\\\NWN\\\\Neverwinter] 1\n"
                  "\"Location\"=\"C:\\\\NWN\"\n");
        dir.Write("drive_c/NWN/nwncdkey.ini", "[CDKEY]\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\n");
        std::filesystem::create_directories(dir.path() / "dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", dir.path() / "dosdevices" / "c:");
    }
    std::string Folder() const { return std::filesystem::canonical(dir.path()).string() + "/drive_c/NWN"; }
};

ChildResult RunWindow(const std::string& scenario, const std::vector<std::string>& args,
                      std::map<std::string, std::string> env = {}, int timeoutMs = 20000)
{
    env["VELINFO_TEST_SCENARIO"] = scenario;
    return RunChild(g_self, args, env, timeoutMs);
}

void ExpectCleanRun(const ChildResult& r)
{
    EXPECT_FALSE(r.timedOut) << r.output;
    EXPECT_EQ(r.signal, 0) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("FAIL"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("SCENARIO DONE"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("ERROR: AddressSanitizer"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("runtime error:"), std::string::npos) << r.output;
}

TEST(Window, LayoutTextsAndMenuAndEscEndsWithStatusZero)
{
    GamePrefix prefix;
    // Arguments of every kind are accepted and ignored.
    const ChildResult r = RunWindow("layout", {"--help", "--bogus", "-v", "some file"},
                                    {{"WINEPREFIX", prefix.dir.path().string()},
                                     {"VELINFO_TEST_EXPECTED_PATH", prefix.Folder()}});
    ExpectCleanRun(r);
}

TEST(Window, LayoutWithoutAGameEntry)
{
    TempDir empty;
    const ChildResult r = RunWindow("layout", {}, {{"WINEPREFIX", empty.path().string()},
                                                  {"VELINFO_TEST_EXPECTED_PATH", "not found"}});
    ExpectCleanRun(r);
}

TEST(Window, KeysReachTheirCommandsAndExitItemEnds)
{
    GamePrefix prefix;
    ExpectCleanRun(RunWindow("keys", {}, {{"WINEPREFIX", prefix.dir.path().string()}}));
}

TEST(Window, RefreshShowsThePublicKey)
{
    GamePrefix prefix;
    TempDir other;
    other.Write("nwncdkey.ini", "Key1=ZYXWV-UTSRQ-PONML-KJIHG\r\n");
    ExpectCleanRun(RunWindow("key-refresh", {}, {{"WINEPREFIX", prefix.dir.path().string()},
                                                 {"VELINFO_TEST_OTHER_FOLDER", other.path().string()}}));
}

TEST(Window, MissingKeyShowsTheMessageAndKeepsTheKey)
{
    GamePrefix prefix;
    TempDir other;  // no key file
    ExpectCleanRun(RunWindow("key-missing", {}, {{"WINEPREFIX", prefix.dir.path().string()},
                                                 {"VELINFO_TEST_OTHER_FOLDER", other.path().string()}}));
}

using velinfo::testing::Behaviour;
using velinfo::testing::HttpReply;
using velinfo::testing::TestService;

const std::string kReply = HttpReply("HTTP/1.0 200 OK", "Content-Type: text/plain\r\n", "203.0.113.7");

TEST(Window, StartupRefreshFillsBothFields)
{
    GamePrefix prefix;
    TestService service(Behaviour{kReply}, VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("address-startup", {}, {{"WINEPREFIX", prefix.dir.path().string()},
                                                     {"VELINFO_TEST_EXPECTED_ADDRESS", "203.0.113.7"}}));
    EXPECT_EQ(service.Requests().size(), 1u);
}

TEST(Window, SlowReplyKeepsTheWindowAliveAndIgnoresRefreshes)
{
    GamePrefix prefix;
    TestService service(Behaviour{"", 2000, kReply}, VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("address-slow", {}, {{"WINEPREFIX", prefix.dir.path().string()},
                                                  {"VELINFO_TEST_EXPECTED_ADDRESS", "203.0.113.7"}}));
    EXPECT_EQ(service.Requests().size(), 1u);  // the two F5 presses asked nothing
}

TEST(Window, EscDuringASlowReplyEndsAtOnce)
{
    GamePrefix prefix;
    TestService service(Behaviour{"", 30000, kReply}, VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    const ChildResult r = RunWindow("address-esc", {}, {{"WINEPREFIX", prefix.dir.path().string()}});
    ExpectCleanRun(r);
    EXPECT_LT(r.seconds, 5.0);
}

TEST(Window, SecondRefreshEmptiesTheFieldOnlyWhenItsReplyIsIn)
{
    GamePrefix prefix;
    TestService service(std::vector<Behaviour>{{kReply}, {"", 1000, HttpReply("HTTP/1.0 500 Oops", "", "")}},
                        VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("address-second", {}, {{"WINEPREFIX", prefix.dir.path().string()}}));
}

// A close at any moment of start-up, also just as the first refresh comes
// due, ends the program cleanly.
TEST(Window, EarlyCloseNeverCrashes)
{
    GamePrefix prefix;
    for (int round = 0; round < 2; ++round) {
        for (int ms : {0, 30, 60, 85, 90, 95, 98, 100, 102, 105, 110, 150}) {
            SCOPED_TRACE("close after " + std::to_string(ms) + " ms");
            ExpectCleanRun(RunWindow("early-close", {},
                                     {{"WINEPREFIX", prefix.dir.path().string()},
                                      {"VELINFO_TEST_CLOSE_MS", std::to_string(ms)}}));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* scenario = std::getenv("VELINFO_TEST_SCENARIO"))
        return RunScenario(scenario, argc, argv);
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// GTK, fontconfig and the toolkit keep allocations until exit; leak reports
// would bury the errors that matter here (use after free, overflows).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
