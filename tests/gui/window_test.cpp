// The real window, driven in a child process per scenario: each scenario
// ends the program as a user would, and the exit status is part of the check.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "gui/child_process.h"
#include "gui/scenarios.h"
#include "support/fake_game_server.h"
#include "support/slow_home.h"
#include "support/temp_dir.h"
#include "support/test_service.h"

namespace {

using velinfo::testing::Behaviour;
using velinfo::testing::FakeGameServer;
using velinfo::testing::ChildResult;
using velinfo::testing::HttpReply;
using velinfo::testing::RunChild;
using velinfo::testing::TempDir;
using velinfo::testing::TestService;
using Env = std::map<std::string, std::string>;

std::string g_self;

// A home whose default Wine prefix records the original game in C:\NWN,
// with its key file there; and what the window must show for it.
struct GameHome {
    TempDir home;
    GameHome()
    {
        home.Write(".wine/system.reg", R"(WINE REGISTRY Version 2

[Software\\BioWare\\NWN\\Neverwinter] 1
"Location"="C:\\NWN"
)");
        home.Write(".wine/drive_c/NWN/nwncdkey.ini", "[CDKEY]\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\n");
        std::filesystem::create_directories(home.path() / ".wine/dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", home.path() / ".wine/dosdevices/c:");
    }
    Env Expected() const
    {
        return {{"HOME", home.path().string()},
                {"VELINFO_TEST_EXPECTED_PATH", std::filesystem::canonical(home.path()).string() + "/.wine/drive_c/NWN"},
                {"VELINFO_TEST_EXPECTED_KEY", "BDFHJLNP"}};
    }
};

// Another folder with a key file, typed in by the user.
struct OtherKeyFolder {
    TempDir dir;
    OtherKeyFolder() { dir.Write("nwncdkey.ini", "Key1=ZYXWV-UTSRQ-PONML-KJIHG\r\n"); }
    Env Expected() const
    {
        return {{"VELINFO_TEST_OTHER_FOLDER", dir.path().string()}, {"VELINFO_TEST_OTHER_KEY", "YWUSQOMK"}};
    }
};

Env operator+(Env a, const Env& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

ChildResult RunWindow(const std::string& scenario, Env env, const std::vector<std::string>& args = {},
                      int timeoutMs = 20000)
{
    env["VELINFO_TEST_SCENARIO"] = scenario;
    env["WINEPREFIX"] = "";  // the home's own ~/.wine, as for most players
    env.emplace("XDG_DATA_HOME", "");
    env.emplace("XDG_CONFIG_HOME", "");
    return RunChild(g_self, args, env, timeoutMs);
}

// One failure per bad run, with the child's output once.
void ExpectCleanRun(const ChildResult& r)
{
    std::string problems;
    const auto expect = [&problems](bool ok, const char* what) {
        if (!ok)
            problems += std::string(problems.empty() ? "" : ", ") + what;
    };
    expect(!r.timedOut, "timed out");
    expect(r.signal == 0, "ended by a signal");
    expect(r.exitCode == 0, "exit status not 0");
    expect(r.output.find("FAIL") == std::string::npos, "a check failed");
    expect(r.output.find("SCENARIO DONE") != std::string::npos, "did not reach its last step");
    expect(r.output.find("ERROR: AddressSanitizer") == std::string::npos, "AddressSanitizer report");
    expect(r.output.find("runtime error:") == std::string::npos, "UBSan report");
    if (!problems.empty())
        ADD_FAILURE() << problems << "; its output:\n" << r.output;
}

TEST(Window, LayoutTextsAndMenuAndEscEndsWithStatusZero)
{
    GameHome game;
    // Arguments of every kind are accepted and ignored.
    ExpectCleanRun(RunWindow("layout", game.Expected(), {"--help", "--bogus", "-v", "some file"}));
}

TEST(Window, LayoutWithoutAGameAnywhere)
{
    TempDir empty;
    ExpectCleanRun(RunWindow("layout", {{"HOME", empty.path().string()}, {"VELINFO_TEST_EXPECTED_PATH", "not found"}}));
}

// Homes of each kind, with nothing else: the window opens with the game's
// folder and its public key, and no message.
TEST(Window, EveryKindOfHomeFillsFolderAndKeyAtStartUp)
{
    const std::string original = "[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n";
    const std::string enhanced = "[NWN1]\r\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\r\n";
    const auto originalIn = [&original](const TempDir& home, const std::string& prefix) {
        home.Write(prefix + "/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\BioWare\\\\NWN\\\\Neverwinter] 1\n"
                                           "\"Location\"=\"C:\\\\NWN\"\n");
        home.Write(prefix + "/drive_c/NWN/nwncdkey.ini", original);
        std::filesystem::create_directories(home.path() / prefix / "dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", home.path() / prefix / "dosdevices/c:");
    };
    struct Kind {
        const char* name;
        std::function<void(const TempDir&)> build;
        std::string folder;  // below the home
        const char* key;
    };
    const std::string proton = ".steam/steam/steamapps/compatdata/704450/pfx";
    const Kind kinds[] = {
        {"Enhanced Edition", [&](const TempDir& h) { h.Write(".local/share/Neverwinter Nights/cdkey.ini", enhanced); },
         ".local/share/Neverwinter Nights", "UANPXTFW"},
        {"Enhanced Edition under Proton",
         [&](const TempDir& h) {
             h.Write(proton + "/system.reg", "WINE REGISTRY Version 2\n");
             h.Write(proton + "/drive_c/users/steamuser/Documents/Neverwinter Nights/cdkey.ini", enhanced);
         },
         proton + "/drive_c/users/steamuser/Documents/Neverwinter Nights", "UANPXTFW"},
        {"original game in Lutris",
         [&](const TempDir& h) {
             h.Write(".config/lutris/games/nwn.yml", "game:\n  prefix: ~/Games/nwn\n");
             originalIn(h, "Games/nwn");
         },
         "Games/nwn/drive_c/NWN", "BDFHJLNP"},
        {"original game in PlayOnLinux", [&](const TempDir& h) { originalIn(h, ".PlayOnLinux/wineprefix/NWN"); },
         ".PlayOnLinux/wineprefix/NWN/drive_c/NWN", "BDFHJLNP"},
        {"original game installed by Heroic from GOG",
         [&](const TempDir& h) {
             h.Write(".config/heroic/gog_store/installed.json",
                     R"({"installed": [{"appName": "1207658890", "install_path": "~/Games/Heroic/NWN Diamond"}]})");
             h.Write("Games/Heroic/NWN Diamond/nwncdkey.ini", original);
         },
         "Games/Heroic/NWN Diamond", "BDFHJLNP"},
        {"Enhanced Edition in plain Wine, Documents linked to a Czech desktop's folder",
         [&](const TempDir& h) {
             h.Write(".wine/system.reg", "WINE REGISTRY Version 2\n");
             h.Write("Dokumenty/Neverwinter Nights/cdkey.ini", enhanced);
             std::filesystem::create_directories(h.path() / ".wine/drive_c/users/hrac");
             std::filesystem::create_directory_symlink(h.path() / "Dokumenty",
                                                       h.path() / ".wine/drive_c/users/hrac/Documents");
         },
         ".wine/drive_c/users/hrac/Documents/Neverwinter Nights", "UANPXTFW"},
        // What launchers and Wine record of the game's program.
        {"original game beside the program of a Lutris game added by hand",
         [&](const TempDir& h) {
             h.Write(".config/lutris/games/hra-1700000000.yml", "game:\n  exe: ~/Hry/NWN/nwmain.exe\n");
             h.Write("Hry/NWN/nwncdkey.ini", original);
         },
         "Hry/NWN", "BDFHJLNP"},
        {"original game in a bottle made in another folder",
         [&](const TempDir& h) {
             h.Write(".local/share/bottles/bottles/Hra/placeholder.yml", "Path: " + h.path().string() + "/Disk/Hra\n");
             originalIn(h, "Disk/Hra");
         },
         "Disk/Hra/drive_c/NWN", "BDFHJLNP"},
        {"Enhanced Edition in a prefix of its own that only Wine's menu entry names",
         [&](const TempDir& h) {
             h.Write(".local/share/applications/wine/Programs/Beamdog/Neverwinter Nights.desktop",
                     "[Desktop Entry]\nName=Neverwinter Nights\nExec=env WINEPREFIX=\"" + h.path().string() +
                         "/.wine-nwn\" wine C:\\\\\\\\users\\\\\\\\Public\\\\\\\\nwn.lnk\nType=Application\n");
             h.Write(".wine-nwn/system.reg", "WINE REGISTRY Version 2\n");
             h.Write(".wine-nwn/drive_c/users/hrac/Documents/Neverwinter Nights/cdkey.ini", enhanced);
         },
         ".wine-nwn/drive_c/users/hrac/Documents/Neverwinter Nights", "UANPXTFW"},
        // The folder goes through the field and back to the file system
        // byte for byte: the start-up refresh reads its key.
        {"home named in Latin-1", [&](const TempDir& h) { originalIn(h, "Jos\xe9/.wine"); },
         "Jos\xe9/.wine/drive_c/NWN", "BDFHJLNP"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        TempDir base;
        kind.build(base);
        const std::filesystem::path home =
            kind.folder.rfind("Jos", 0) == 0 ? base.path() / "Jos\xe9" : base.path();
        const std::string folder = kind.folder.rfind("Jos", 0) == 0 ? kind.folder.substr(5) : kind.folder;
        ExpectCleanRun(RunWindow("startup-fields", {{"HOME", home.string()},
                                                    {"VELINFO_TEST_EXPECTED_PATH",
                                                     (std::filesystem::canonical(home) / folder).string()},
                                                    {"VELINFO_TEST_EXPECTED_KEY", kind.key}}));
    }
}

TEST(Window, KeysReachTheirCommandsAndExitItemEnds)
{
    GameHome game;
    ExpectCleanRun(RunWindow("keys", game.Expected()));
}

TEST(Window, RefreshShowsThePublicKey)
{
    GameHome game;
    OtherKeyFolder other;
    ExpectCleanRun(RunWindow("key-refresh", game.Expected() + other.Expected()));
}

// Pasted from a file manager's "Copy as path": in quotes, the key file
// itself. The field keeps what was typed; F5 reads the key there.
TEST(Window, QuotedFolderTypedInReadsTheKey)
{
    GameHome game;
    OtherKeyFolder other;
    for (const std::string& typed : {"\"" + other.dir.path().string() + "\"",
                                     " \"" + (other.dir.path() / "nwncdkey.ini").string() + "\" "}) {
        SCOPED_TRACE(typed);
        ExpectCleanRun(RunWindow("key-refresh",
                                 game.Expected() + Env{{"VELINFO_TEST_OTHER_FOLDER", typed}} + other.Expected()));
    }
}

TEST(Window, MissingKeyShowsTheMessageAndKeepsTheKey)
{
    GameHome game;
    TempDir noKey;
    ExpectCleanRun(RunWindow("key-missing", game.Expected() + Env{{"VELINFO_TEST_OTHER_FOLDER", noKey.path().string()}}));
}

const std::string kAddress = "203.0.113.7";
const std::string kReply = HttpReply("HTTP/1.0 200 OK", "Content-Type: text/plain\r\n", kAddress);
const Env kExpectedAddress = {{"VELINFO_TEST_EXPECTED_ADDRESS", kAddress}};

TEST(Window, StartupRefreshFillsBothFields)
{
    GameHome game;
    TestService service(Behaviour{kReply}, VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("address-startup", game.Expected() + kExpectedAddress));
    EXPECT_EQ(service.Requests().size(), 1u);
}

TEST(Window, SlowReplyKeepsTheWindowAliveAndIgnoresRefreshes)
{
    GameHome game;
    TestService service(Behaviour{"", 2000, kReply}, VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("address-slow", game.Expected() + kExpectedAddress));
    EXPECT_EQ(service.Requests().size(), 1u);  // the two F5 presses asked nothing
}

TEST(Window, EscDuringASlowReplyEndsAtOnce)
{
    GameHome game;
    TestService service(Behaviour{"", 30000, kReply}, VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    const ChildResult r = RunWindow("address-esc", game.Expected());
    ExpectCleanRun(r);
    EXPECT_LT(r.seconds, 5.0);
}

TEST(Window, SecondRefreshEmptiesTheFieldOnlyWhenItsReplyIsIn)
{
    GameHome game;
    TestService service(std::vector<Behaviour>{{kReply}, {"", 1000, HttpReply("HTTP/1.0 500 Oops", "", "")}},
                        VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("address-second", game.Expected() + kExpectedAddress));
}

// A host that sends plain HTTP on to HTTPS: its page is no address.
TEST(Window, RedirectReplyLeavesTheAddressEmpty)
{
    GameHome game;
    TestService service(Behaviour{HttpReply("HTTP/1.1 301 Moved Permanently",
                                            "Location: https://127.0.0.1/getip.php\r\nContent-Type: text/html\r\n",
                                            "<html><body>Moved</body></html>")},
                        VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("address-startup", game.Expected() + Env{{"VELINFO_TEST_EXPECTED_ADDRESS", ""}}));
}

// As the guide tells a player: the path copied in a file manager (here in
// Explorer's quotes), then Ctrl+A, Ctrl+V and F5 in the folder field.
TEST(Window, FolderPastedWithCtrlAAndCtrlVReadsTheKey)
{
    GameHome game;
    OtherKeyFolder other;
    const std::string quoted = "\"" + other.dir.path().string() + "\"";
    ExpectCleanRun(RunWindow("key-refresh", game.Expected() +
                                                Env{{"VELINFO_TEST_OTHER_FOLDER", quoted}, {"VELINFO_TEST_PASTE", "1"}} +
                                                other.Expected()));
}

TEST(Window, CopyPutsTheKeyAndTheAddressOnTheClipboard)
{
    GameHome game;
    TestService service(std::vector<Behaviour>{{kReply}, {"", 1000, HttpReply("HTTP/1.0 500 Oops", "", "")}},
                        VELINFO_TEST_SERVICE_PORT);
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("copy", game.Expected() + kExpectedAddress));
}

// The Enhanced Edition installed, its Multiplayer screen never opened.
TEST(Window, KeylessUserFolderShownWithTheMessage)
{
    TempDir home;
    home.Write(".local/share/Neverwinter Nights/nwn.ini", "[Game Options]\n");
    home.Write(".local/share/Neverwinter Nights/settings.tml", "");
    ExpectCleanRun(RunWindow(
        "startup-keyless",
        {{"HOME", home.path().string()},
         {"VELINFO_TEST_EXPECTED_PATH",
          (std::filesystem::canonical(home.path()) / ".local/share/Neverwinter Nights").string()}}));
}

// F6 asks the fake game server on loopback; each way it can answer gives
// its own message. The address field (a service that answers, or none)
// tells the player whether the web works.
TEST(Window, ServerCheckSaysWhatTheServerAnswered)
{
    const std::string where = "127.0.0.1:" + std::to_string(VELINFO_TEST_GAME_PORT);
    const std::string answered = "Herní server " + where + " odpovídá.\n\nNázev: ";
    const std::string next = "\n\nKdyž se přesto do hry nepřipojíte, dejte vědět správcům a pošlete jim text této "
                             "hlášky.";
    const std::string full = "\nOdezva: %RTT% ms\nHráči: 7/64\nModul: Velmoran\nVerze: 8193.37" + next;
    const std::string noAnswer = "Herní server " + where + " neodpověděl ani na třetí dotaz (hra s ním mluví přes UDP, "
                                 "port " + std::to_string(VELINFO_TEST_GAME_PORT) + ").";
    // What the check's own request to the address service saw.
    const std::string webSilent = noAnswer + "\n\nNeodpověděla ani webová služba Velmoran 2. Buď nefunguje vaše "
                                             "připojení k internetu, nebo je mimo provoz celý server Velmoran 2. "
                                             "Otevřete v prohlížeči libovolnou stránku: když se otevře, dejte vědět "
                                             "správcům; když ne, zkontrolujte připojení a zkuste to znovu.";
    const std::string webAnswered =
        noAnswer + "\n\nWebová služba Velmoran 2 odpověděla, takže internet funguje. Buď herní server neběží, nebo "
                   "vaše síť hru nepropouští. Zkuste restartovat router nebo se připojit z jiné sítě (třeba z "
                   "mobilních dat). Když server neodpoví ani tam, dejte vědět správcům.";
    struct Row {
        const char* mode;  // nullptr: nothing listens on the port
        bool webAnswers;
        std::string message;
        int webStallsMs = 0;  // the address service waits this long before its reply
    };
    const Row rows[] = {
        {"at-once", false, answered + "Velmoran 2" + full},
        {"late", false, answered + "Velmoran 2" + full},
        {"name-only", false, answered + "Velmoran 2\nOdezva: %RTT% ms" + next},
        {"silent", false, webSilent},
        {"silent", true, webAnswered},
        // The check's own request to the service: a slow reply within its
        // time counts, one past it does not.
        {"silent", true, webAnswered, 1500},
        {"silent", true, webSilent, 8000},
        {nullptr, false, "Na port " + std::to_string(VELINFO_TEST_GAME_PORT) +
                             " serveru 127.0.0.1 hra neprošla: přišlo jen odmítnutí. Buď se herní server právě "
                             "restartuje, nebo hru blokuje firewall, třeba i ve vaší síti. Zkuste to za pár minut "
                             "znovu, případně z jiné sítě (třeba z mobilních dat); když to nepomůže, dejte vědět "
                             "správcům."},
        {"other-port", false, webSilent},
        {"truncated", false, webSilent},
        {"wrong-magic", false, webSilent},
        {"name-past-datagram", false, webSilent},
        {"name-after-300-bytes", false, answered + std::string(64, 'y') + "\nOdezva: %RTT% ms" + next},
        {"trailing-bytes", false, answered + "Velmoran 2" + full},
        // The extended reply alone is an answer, shown without a name.
        {"info-only", false, "Herní server " + where + " odpovídá.\n\n" + full.substr(1)},
        {"refuses-then-answers", false, answered + "Velmoran 2" + full},
        {"long-control-name", false, answered + "Velmoran 2" + std::string(54, 'x') + full},
        {"cp1250-name", false, answered + "Příšerně žluťoučký kůň\nOdezva: %RTT% ms\nHráči: 1/10\nModul: Čarovný les" + next},
        {"utf8-name", false, answered + "Příšerně žluťoučký kůň\nOdezva: %RTT% ms\nHráči: 1/10\nModul: Čarovný les" + next},
        {"junk-first", false, answered + "Velmoran 2" + full},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode ? row.mode : "nothing listening") + (row.webAnswers ? ", web answers" : "") +
                     (row.webStallsMs ? " after " + std::to_string(row.webStallsMs) + " ms" : ""));
        GameHome game;
        std::optional<FakeGameServer> server;
        if (row.mode) {
            server.emplace(row.mode, VELINFO_TEST_GAME_PORT);
            ASSERT_TRUE(server->ok());
        }
        std::optional<TestService> service;
        if (row.webAnswers)
            service.emplace(row.webStallsMs ? Behaviour{"", row.webStallsMs, kReply} : Behaviour{kReply},
                            VELINFO_TEST_SERVICE_PORT);
        ExpectCleanRun(RunWindow("server-check", game.Expected() + Env{{"VELINFO_TEST_EXPECTED_MESSAGE", row.message}}));
    }
}

TEST(Window, ServerCheckKeepsTheWindowAnsweringAndEscEndsIt)
{
    GameHome game;
    FakeGameServer server("silent", VELINFO_TEST_GAME_PORT);
    ASSERT_TRUE(server.ok());
    const ChildResult r = RunWindow("server-busy", game.Expected());
    const long long endedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
    ExpectCleanRun(r);
    // Esc during the second check ends the program at once, not after the
    // check's three tries (3 s).
    const std::size_t at = r.output.find("ESC AT ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(endedMs - std::stoll(r.output.substr(at + 7)), 1500);
}

// A close at any moment of start-up, also just as the first refresh comes
// due, ends the program cleanly.
TEST(Window, EarlyCloseNeverCrashes)
{
    GameHome game;
    for (int round = 0; round < 2; ++round) {
        for (int ms : {0, 30, 60, 85, 90, 95, 98, 100, 102, 105, 110, 150}) {
            SCOPED_TRACE("close after " + std::to_string(ms) + " ms");
            ExpectCleanRun(RunWindow("early-close", game.Expected() + Env{{"VELINFO_TEST_CLOSE_MS", std::to_string(ms)}}));
        }
    }
}

// The slow share's home (support/slow_home.h), its look-ups delayed by
// `ms` each, or never answered when negative.
Env SlowShare(const velinfo::testing::SlowShareHome& home, int ms)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {{"HOME", home.home.path().string()},
            {"LD_PRELOAD", VELINFO_SLOW_STORAGE},
            // The delaying library comes before the sanitizer's runtime.
            {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"},
            {"VELINFO_SLOW_PATH", velinfo::testing::kSlowShare},
            {"VELINFO_SLOW_MS", std::to_string(ms)},
            {"VELINFO_TEST_EXPECTED_PATH", home.Folder()},
            {"VELINFO_TEST_EXPECTED_KEY", velinfo::testing::SlowShareHome::kKey}};
}

// A library on a share whose server has gone: the window opens as quickly
// as ever, says it is looking, and Esc ends it at once with status 0.
TEST(Window, ADeadShareNeverHoldsUpTheWindow)
{
    velinfo::testing::SlowShareHome home;
    const ChildResult r = RunWindow("search-dead-share", SlowShare(home, -1));
    ExpectCleanRun(r);
    EXPECT_LT(r.seconds, 5.0);
}

// A share that answers each look-up after 300 ms (seconds in all): the
// folder comes later, the same as on a fast disk, and the refreshes asked
// for meanwhile run then, once.
TEST(Window, ASlowShareDelaysTheFolderNotTheWindow)
{
    velinfo::testing::SlowShareHome home;
    ExpectCleanRun(RunWindow("search-slow-share", SlowShare(home, 300), {}, 60000));
}

TEST(Window, AFolderTypedDuringTheSearchStays)
{
    velinfo::testing::SlowShareHome home;
    OtherKeyFolder other;
    ExpectCleanRun(RunWindow("search-typed-over", SlowShare(home, 300) + other.Expected(), {}, 60000));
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
