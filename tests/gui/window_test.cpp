// The real window, driven in a child process per scenario: each scenario
// ends the program as a user would, and the exit status is part of the check.
// A scenario stands just above the test that runs it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/socket.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "gui/child_process.h"
#include "gui/harness.h"
#include "platform/path.h"
#include "support/fake_game_server.h"
#include "support/fuse_share.h"
#include "support/slow_home.h"
#include "support/temp_dir.h"
#include "support/test_service.h"

namespace {

using namespace velinfo::gui;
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

// The ports this test serves the window's address service and game server
// on: taken from the system once per process (ctest runs each test in one
// of its own), passed to the window in its environment.
int ServicePort()
{
    static const int port = velinfo::testing::FreeLoopbackPort(SOCK_STREAM);
    return port;
}
int GamePort()
{
    static const int port = FakeGameServer::FreePort();
    return port;
}

ChildResult RunWindow(const std::string& scenario, Env env, const std::vector<std::string>& args = {},
                      int timeoutMs = 20000)
{
    env["VELINFO_TEST_SCENARIO"] = scenario;
    // A test that runs several windows at once gives each its own.
    env.emplace("VELINFO_TEST_SERVICE_PORT", std::to_string(ServicePort()));
    env.emplace("VELINFO_TEST_GAME_PORT", std::to_string(GamePort()));
    env["WINEPREFIX"] = "";  // the home's own ~/.wine, as for most players
    env.emplace("XDG_DATA_HOME", "");
    env.emplace("XDG_CONFIG_HOME", "");
    return RunChild(g_self, args, env, timeoutMs);
}

// ---- What the scenarios check with. A scenario runs in the child process,
// inside the real program's event loop: it prints "FAIL ..." for a failed
// check and "SCENARIO DONE" once its last step has run; the parent test,
// written just below it, reads both and the exit status. Values the
// fixture decides (the folder, the key) come in VELINFO_TEST_* variables.

void CheckFrameStyle(const Window& w)
{
    CHECK_EQ(w.frame->GetTitle(), wxString("Velmoran 2 info"));
    const long style = w.frame->GetWindowStyleFlag();
    CHECK((style & (wxCAPTION | wxMINIMIZE_BOX | wxCLOSE_BOX)) == (wxCAPTION | wxMINIMIZE_BOX | wxCLOSE_BOX));
    CHECK((style & (wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxSYSTEM_MENU)) == 0);
    CHECK(w.frame->GetMinSize() == w.frame->GetSize());
    CHECK(w.frame->GetMaxSize() == w.frame->GetSize());
}

// The classic geometry, grown only where the toolkit's font needs it, with
// every text whole: each label's text fits its box, nothing overlaps,
// everything lies inside the client area.
void CheckRows(const Window& w)
{
    CHECK(w.fields[0]->IsEditable());
    CHECK(!w.fields[1]->IsEditable() && w.fields[1]->IsEnabled());
    CHECK(!w.fields[2]->IsEditable() && w.fields[2]->IsEnabled());
    const wxString labelTexts[3] = {"Cesta k NWN", wxString::FromUTF8("Veřejný CD klíč"), "IP adresa"};
    const wxSize client = w.frame->GetClientSize();
    for (int i = 0; i < 3; ++i) {
        const wxRect field = w.fields[i]->GetRect();
        const wxRect label = w.labels[i]->GetRect();
        CHECK_EQ(w.labels[i]->GetLabel(), labelTexts[i]);
        CHECK_EQ(label.x, 5);
        CHECK(field.x >= 100 && field.width == 290 && field.height >= 20);
        CHECK(field.y >= 20 + 30 * i);
        if (i > 0)
            CHECK(field.y >= w.fields[i - 1]->GetRect().GetBottom() + 10);
        const wxSize text = w.labels[i]->GetTextExtent(labelTexts[i]);
        CHECK(label.width >= text.x);
        CHECK(label.height >= text.y);
        CHECK(label.GetRight() < field.x);
        CHECK(label.y >= field.y && label.GetBottom() <= field.GetBottom());
        CHECK(field.GetRight() < client.x && field.GetBottom() < client.y);
    }
}

void CheckMenu(const Window& w)
{
    wxMenuBar* bar = w.frame->GetMenuBar();
    CHECK(bar && bar->GetMenuCount() == 1);
    if (!bar || bar->GetMenuCount() != 1)
        return;
    CHECK_EQ(bar->GetMenuLabel(0), wxString("&Velmoran 2"));
    wxMenu* menu = bar->GetMenu(0);
    CHECK_EQ(menu->GetMenuItemCount(), 6u);
    const int ids[6] = {ID_REFRESH, ID_COPY, ID_CHECK_SERVER, ID_ABOUT, wxID_SEPARATOR, ID_QUIT};
    const wxString texts[6] = {"&Aktualizovat", wxString::FromUTF8("K&opírovat klíč a adresu"),
                               wxString::FromUTF8("Ověřit &server"), "&Help", "", "&Konec"};
    const char* keys[6] = {"F5", "Ctrl+Shift+C", "F6", "", "", "Esc"};
    wxString mnemonics;  // Alt+letter opens exactly one item
    for (size_t i = 0; i < 6 && i < menu->GetMenuItemCount(); ++i) {
        const wxMenuItem* item = menu->FindItemByPosition(i);
        CHECK_EQ(item->GetId(), ids[i]);
        if (item->IsSeparator())
            continue;
        const wxString label = item->GetItemLabel().BeforeFirst('\t');
        CHECK_EQ(label.Freq('&'), 1);
        const wxString letter = label.AfterFirst('&').Left(1).Upper();
        CHECK(!letter.empty() && !mnemonics.Contains(letter));
        mnemonics += letter;
        CHECK_EQ(item->GetItemLabel().BeforeFirst('\t'), texts[i]);
        const wxAcceleratorEntry* accel = item->GetAccel();
        CHECK_EQ(accel ? accel->ToRawString() : wxString(), wxString(keys[i]));
        delete accel;
        CHECK(item->GetHelp().empty());
    }
}

// The start-up refresh fills the key field; a folder typed into the folder
// field and F5 read the key file there.
wxString ClipboardText()
{
    wxClipboardLocker clipboard;
    wxTextDataObject data;
    if (!clipboard || !wxTheClipboard->GetData(data))
        return "(nothing on the clipboard)";
    return data.GetText();
}

void SetClipboardText(const wxString& text)
{
    wxClipboardLocker clipboard;
    if (!!clipboard)
        wxTheClipboard->SetData(new wxTextDataObject(text));
}

wxString Copied(const wxString& key, const wxString& address)
{
    return wxString::FromUTF8("Veřejný CD klíč: ") + key + "\nIP adresa: " + address;
}

// Whether a message is the expected text, where "%RTT%" in it stands for
// the round trip's milliseconds.
bool MatchesWithRoundTrip(const wxString& got, const wxString& expected)
{
    const wxString before = expected.BeforeFirst('%'), after = expected.AfterLast('%');
    if (!expected.Contains("%RTT%"))
        return got == expected;
    if (!got.StartsWith(before) || !got.EndsWith(after) || got.length() <= before.length() + after.length())
        return false;
    const wxString digits = got.Mid(before.length(), got.length() - before.length() - after.length());
    return digits.find_first_not_of("0123456789") == wxString::npos;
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
    expect(r.output.find("WARNING: ThreadSanitizer") == std::string::npos, "ThreadSanitizer report");
    if (!problems.empty())
        ADD_FAILURE() << problems << "; its output:\n" << r.output;
}

// The window as it opens: style, rows, menu, the folder found; then the
// start-up refresh's message only where no game was found.
WINDOW_SCENARIO("layout", LayoutScenario)
{
    steps.ThenWhen(FolderShown, [] {
        const Window w = Inspect();
        if (!w.frame || w.fields.size() != 3 || w.labels.size() != 3) {
            Fail(__FILE__, __LINE__, "no VelInfoFrame with three fields and three labels");
            return;
        }
        CheckFrameStyle(w);
        CheckRows(w);
        CheckMenu(w);
        CHECK_EQ(w.fields[0]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_PATH"));

        // A change of scale (a monitor of another DPI, on Windows) lays the
        // rows out again: moved out of place, they come back.
        const wxRect field = w.fields[1]->GetRect(), label = w.labels[2]->GetRect();
        const wxSize size = w.frame->GetSize();
        w.fields[1]->SetSize(3, 3, 40, 8);
        w.labels[2]->SetSize(200, 0, 10, 4);
        wxDPIChangedEvent changed(wxSize(96, 96), wxSize(96, 96));
        changed.SetEventObject(w.frame);
        w.frame->GetEventHandler()->ProcessEvent(changed);
        CHECK(w.fields[1]->GetRect() == field);
        CHECK(w.labels[2]->GetRect() == label);
        CHECK_EQ(w.frame->GetSize().x * 10000 + w.frame->GetSize().y, size.x * 10000 + size.y);
        CheckFrameStyle(w);
    });
    steps.Then(100, [] { ClickInto(Inspect().fields[0]); })
        .Then(300, [] {
            const bool noGame = EnvText("VELINFO_TEST_EXPECTED_PATH") == "not found";
            CHECK_EQ(Messages().size(), noGame ? 1u : 0u);
            if (noGame && !Messages().empty())
                CheckMessage(Messages()[0], "NWN nenalezeno");
            Done();
            PressKey(WXK_ESCAPE);
        });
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

// The start-up refresh fills the folder and the key without a message.
WINDOW_SCENARIO("startup-fields", StartupFieldsScenario)
{
    steps.ThenWhen([] { return !Inspect().fields[1]->GetValue().empty(); }, [] {
        const Window w = Inspect();
        // A path's bytes need not be UTF-8.
        CHECK_EQ(velinfo::PathOf(w.fields[0]->GetValue()).string(),
                 std::string(std::getenv("VELINFO_TEST_EXPECTED_PATH")));
        CHECK_EQ(w.fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
        CHECK(Messages().empty());
        Done();
        SendCommand(ID_QUIT);
    });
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
        // Launchers velinfo reads the records of, and homes found only
        // through the desktop's own records.
        {"original game installed by Minigalaxy into the folder its settings name",
         [&](const TempDir& h) {
             h.Write(".config/minigalaxy/config.json",
                     "{\"locale\": \"cs_CZ\", \"install_dir\": \"" + h.path().string() + "/Hry GOG\"}");
             h.Write("Hry GOG/Neverwinter Nights Diamond Edition/nwncdkey.ini", original);
             h.Write("Hry GOG/Neverwinter Nights Diamond Edition/prefix/system.reg", "WINE REGISTRY Version 2\n");
         },
         "Hry GOG/Neverwinter Nights Diamond Edition", "BDFHJLNP"},
        {"Enhanced Edition in a Faugus Launcher prefix of the player's choosing",
         [&](const TempDir& h) {
             h.Write(".local/share/faugus-launcher/games.json",
                     R"([{"gameid": "neverwinter-nights", "title": "Neverwinter Nights", "path": "$HOME/Hry/Beamdog/bin/win32/nwmain.exe", "prefix": "$HOME/Hry/prefix-nwn", "runner": "GE-Proton"}])");
             h.Write("Hry/prefix-nwn/system.reg", "WINE REGISTRY Version 2\n");
             h.Write("Hry/prefix-nwn/drive_c/users/steamuser/Documents/Neverwinter Nights/cdkey.ini", enhanced);
         },
         "Hry/prefix-nwn/drive_c/users/steamuser/Documents/Neverwinter Nights", "UANPXTFW"},
        {"original game added to Heroic with Add Game",
         [&](const TempDir& h) {
             h.Write(".config/heroic/sideload_apps/library.json",
                     R"({"games": [{"runner": "sideload", "app_name": "x1Yz", "title": "Neverwinter Nights", "install": {"executable": ")" +
                         h.path().string() + R"(/Hry/NWN/nwmain.exe", "platform": "windows"}, "folder_name": ")" +
                         h.path().string() + R"(/Hry/NWN"}]})");
             h.Write("Hry/NWN/nwncdkey.ini", original);
         },
         "Hry/NWN", "BDFHJLNP"},
        {"original game that Bottles runs with umu",
         [&](const TempDir& h) {
             h.Write(".local/share/bottles/umu/games/0b6d5a52-8d0c-4a8e-9a51-1f1f4c7f2b10/game.yml",
                     "schema_version: 1\nid: 0b6d5a52-8d0c-4a8e-9a51-1f1f4c7f2b10\nname: Neverwinter Nights\n"
                     "executable: " + h.path().string() + "/Hry/NWN Diamond/nwmain.exe\nprefix:\n"
                     "  path: prefixes/0b6d5a52-8d0c-4a8e-9a51-1f1f4c7f2b10\n  managed: true\n");
             h.Write("Hry/NWN Diamond/nwncdkey.ini", original);
         },
         "Hry/NWN Diamond", "BDFHJLNP"},
        {"Enhanced Edition in umu-launcher's default prefix",
         [&](const TempDir& h) {
             h.Write("Games/umu/umu-default/system.reg", "WINE REGISTRY Version 2\n");
             h.Write("Games/umu/umu-default/drive_c/users/steamuser/Documents/Neverwinter Nights/cdkey.ini", enhanced);
         },
         "Games/umu/umu-default/drive_c/users/steamuser/Documents/Neverwinter Nights", "UANPXTFW"},
        {"original game in a PortProton prefix, started from its menu entry",
         [&](const TempDir& h) {
             const std::string game = h.path().string() + "/PortProton/data/prefixes/DEFAULT/drive_c/Games/NWN";
             h.Write(".local/share/applications/Neverwinter Nights.desktop",
                     "[Desktop Entry]\nName=Neverwinter Nights\nExec=env \"" + h.path().string() +
                         "/PortProton/data/scripts/start.sh\" \"" + game + "/nwmain.exe\"\nType=Application\n");
             h.Write("PortProton/data/prefixes/DEFAULT/system.reg", "WINE REGISTRY Version 2\n");
             h.Write("PortProton/data/prefixes/DEFAULT/drive_c/Games/NWN/nwncdkey.ini", original);
         },
         "PortProton/data/prefixes/DEFAULT/drive_c/Games/NWN", "BDFHJLNP"},
        {"original game in a Phoenicis container",
         [&](const TempDir& h) { originalIn(h, ".Phoenicis/containers/wineprefix/Hra"); },
         ".Phoenicis/containers/wineprefix/Hra/drive_c/NWN", "BDFHJLNP"},
        {"the original game's Linux client, started from a menu entry of the player's own",
         [&](const TempDir& h) {
             h.Write(".local/share/applications/nwn.desktop",
                     "[Desktop Entry]\nName=Neverwinter Nights (Linux)\nExec=" + h.path().string() +
                         "/hry/nwn/nwn\nType=Application\n");
             h.Write("hry/nwn/nwncdkey.ini", original);
         },
         "hry/nwn", "BDFHJLNP"},
        {"original game under plain Wine, its shortcut on a Czech desktop",
         [&](const TempDir& h) {
             h.Write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Plocha\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n");
             h.Write("Plocha/Neverwinter Nights.desktop",
                     "[Desktop Entry]\nName=Neverwinter Nights\nExec=env WINEPREFIX=\"" + h.path().string() +
                         "/.wine-hry\" wine C:\\\\\\\\users\\\\\\\\Public\\\\\\\\Desktop\\\\\\\\nwn.lnk\nType=Application\n");
             originalIn(h, ".wine-hry");
         },
         ".wine-hry/drive_c/NWN", "BDFHJLNP"},
        {"Enhanced Edition under any plain-Wine prefix, in a Czech desktop's Documents",
         [&](const TempDir& h) {
             h.Write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Plocha\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n");
             h.Write("Dokumenty/Neverwinter Nights/cdkey.ini", enhanced);
         },
         "Dokumenty/Neverwinter Nights", "UANPXTFW"},
        {"Enhanced Edition in a library Steam's Flatpak made inside its own home",
         [&](const TempDir& h) {
             const std::string root = ".var/app/com.valvesoftware.Steam/.local/share/Steam";
             h.Write(root + "/config/libraryfolders.vdf",
                     "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + h.path().string() +
                         "/Hry/Steam\"\n\t}\n}\n");
             const std::string pfx = ".var/app/com.valvesoftware.Steam/Hry/Steam/steamapps/compatdata/704450/pfx";
             h.Write(pfx + "/system.reg", "WINE REGISTRY Version 2\n");
             h.Write(pfx + "/drive_c/users/steamuser/Documents/Neverwinter Nights/cdkey.ini", enhanced);
         },
         ".var/app/com.valvesoftware.Steam/Hry/Steam/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/"
         "Neverwinter Nights",
         "UANPXTFW"},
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

// A player with both editions: the build's edition (the game server's)
// decides which folder and key the window starts with; without it, the
// original game's registry entry comes first, as ever.
TEST(Window, WithBothEditionsTheServersComesFirst)
{
    TempDir home;
    home.Write(".wine/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\BioWare\\\\NWN\\\\Neverwinter] 1\n"
                                   "\"Location\"=\"C:\\\\NWN\"\n");
    home.Write(".wine/drive_c/NWN/nwncdkey.ini", "[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n");
    std::filesystem::create_directories(home.path() / ".wine/dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", home.path() / ".wine/dosdevices/c:");
    home.Write(".local/share/Neverwinter Nights/cdkey.ini",
               "[NWN1]\r\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\r\n");
    const std::filesystem::path at = std::filesystem::canonical(home.path());
    for (const auto& [edition, folder, key] :
         {std::tuple<const char*, const char*, const char*>{"", ".wine/drive_c/NWN", "BDFHJLNP"},
          {"1.69", ".wine/drive_c/NWN", "BDFHJLNP"},
          {"ee", ".local/share/Neverwinter Nights", "UANPXTFW"}}) {
        SCOPED_TRACE(std::string("edition '") + edition + "'");
        ExpectCleanRun(RunWindow("startup-fields", {{"HOME", home.path().string()},
                                                    {"VELINFO_TEST_GAME_EDITION", edition},
                                                    {"VELINFO_TEST_EXPECTED_PATH", (at / folder).string()},
                                                    {"VELINFO_TEST_EXPECTED_KEY", key}}));
    }
}

// F5 refreshes, also with the focus in the folder field, and is never typed
// into it; Tab keeps the focus there; Enter does not refresh; the key field
// takes no typing (guide keys: F5, Tab, Enter).
WINDOW_SCENARIO("keys", KeysScenario)
{
    static int refreshes = 0;
    static wxString path;
    steps.ThenWhen(FolderShown, [] {
        Window w = Inspect();
        w.frame->Bind(wxEVT_MENU, [](wxCommandEvent& e) { ++refreshes; e.Skip(); }, ID_REFRESH);
        path = w.fields[0]->GetValue();
        ClickInto(w.fields[0]);
    });
    steps.Then(300, [] { PressKey(WXK_F5); })
        .Then(300, [] {
            CHECK_EQ(refreshes, 1);
            CHECK_EQ(Inspect().fields[0]->GetValue(), path);  // F5 is never typed into the field
            PressKey(WXK_F5);
        })
        .Then(300, [] {
            CHECK_EQ(refreshes, 2);
            PressKey(WXK_TAB);
        })
        .Then(300, [] {
            CHECK(wxWindow::FindFocus() == Inspect().fields[0]);
            PressKey(WXK_RETURN);
        })
        .Then(300, [] {
            CHECK_EQ(refreshes, 2);  // Enter does not refresh
            Inspect().fields[0]->SetValue("");
            PressKey('x');
        })
        .Then(300, [] {
            CHECK_EQ(Inspect().fields[0]->GetValue(), wxString("x"));
            ClickInto(Inspect().fields[1]);
        })
        .Then(300, [] {
            const wxString before = Inspect().fields[1]->GetValue();
            PressKey('y');
            wxTheApp->CallAfter([before] { CHECK_EQ(Inspect().fields[1]->GetValue(), before); });
        })
        .Then(300, [] {
            Done();
            SendCommand(ID_QUIT);
        });
}

TEST(Window, KeysReachTheirCommandsAndExitItemEnds)
{
    GameHome game;
    ExpectCleanRun(RunWindow("keys", game.Expected()));
}

// A folder typed into the field, or pasted as the guide says: F5 reads the
// key there (guide keys: Ctrl+A, Ctrl+V, F5).
WINDOW_SCENARIO("key-refresh", KeyRefreshScenario)
{
    steps.ThenWhen(FolderShown, [] {}).Then(500, [] {
        const Window w = Inspect();
        CHECK_EQ(w.fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
        CHECK(Messages().empty());
        ClickInto(w.fields[0]);
    });
    if (EnvText("VELINFO_TEST_PASTE") == "1") {
        steps.Then(300, [] {
            SetClipboardText(EnvText("VELINFO_TEST_OTHER_FOLDER"));
            wxUIActionSimulator sim;
            sim.Char('A', wxMOD_CONTROL);
        });
        steps.Then(300, [] {
            CHECK_EQ(Inspect().fields[0]->GetStringSelection(), Inspect().fields[0]->GetValue());
            wxUIActionSimulator sim;
            sim.Char('V', wxMOD_CONTROL);
        });
    } else {
        steps.Then(300, [] {
            Inspect().fields[0]->SelectAll();
            wxUIActionSimulator sim;
            sim.Text(EnvText("VELINFO_TEST_OTHER_FOLDER").utf8_str());
        });
    }
    steps.ThenWhen([] { return Inspect().fields[0]->GetValue() == EnvText("VELINFO_TEST_OTHER_FOLDER"); },
                   [] { PressKey(WXK_F5); })
        .ThenWhen([] { return Inspect().fields[1]->GetValue() == EnvText("VELINFO_TEST_OTHER_KEY"); }, [] {
            CHECK(Messages().empty());
            Done();
            PressKey(WXK_ESCAPE);
        });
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

// A refresh that finds no key shows the message once and keeps the old key;
// the address of that refresh is asked only once the box is dismissed. The
// About box opens inside its command, with its own text.
WINDOW_SCENARIO("key-missing", KeyMissingScenario)
{
    steps.ThenWhen(FolderShown, [] {}).Then(500, [] {
        const Window w = Inspect();
        CHECK_EQ(w.fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
        w.fields[0]->SetValue(EnvText("VELINFO_TEST_OTHER_FOLDER"));
        SetMessageHold(true);
        SendCommand(ID_REFRESH);
    });
    steps.ThenWhen([] { return !Messages().empty(); }, [] {
             CHECK_EQ(Messages().size(), 1u);
             CheckMessage(Messages()[0], "NWN nenalezeno");
             CHECK_EQ(Inspect().fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
         })
        .Then(500, [] {
            // The box is still open: the service, which answers at once,
            // has not been asked again.
            CHECK_EQ(Inspect().fields[2]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_ADDRESS"));
            SetMessageHold(false);
        })
        .ThenWhen([] { return Inspect().fields[2]->GetValue() == EnvText("VELINFO_TEST_SECOND_ADDRESS"); }, [] {
            ClearMessages();
            SendCommand(ID_ABOUT);
            CHECK_EQ(Messages().size(), 1u);
            if (!Messages().empty()) {
                CheckMessageBox(Messages()[0]);
                CHECK(Messages()[0].text.StartsWith("Velmoran 2 info by "));
                // The version after the contact, in a paragraph of its own.
                CHECK(Messages()[0].text.EndsWith(">\n\nVerze " VELINFO_TEST_VERSION));
            }
            Done();
            SendCommand(ID_QUIT);
        });
}

const std::string kAddress = "203.0.113.7";
const std::string kReply = HttpReply("HTTP/1.0 200 OK", "Content-Type: text/plain\r\n", kAddress);

TEST(Window, MissingKeyShowsTheMessageAndKeepsTheKey)
{
    GameHome game;
    TempDir noKey;
    TestService service(std::vector<Behaviour>{{kReply}, {HttpReply("HTTP/1.0 200 OK", "", "198.51.100.9")}},
                        ServicePort());
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("key-missing", game.Expected() + Env{{"VELINFO_TEST_OTHER_FOLDER", noKey.path().string()},
                                                                  {"VELINFO_TEST_EXPECTED_ADDRESS", kAddress},
                                                                  {"VELINFO_TEST_SECOND_ADDRESS", "198.51.100.9"}}));
}
const Env kExpectedAddress = {{"VELINFO_TEST_EXPECTED_ADDRESS", kAddress}};

// The start-up refresh fills both fields.
WINDOW_SCENARIO("address-startup", AddressStartupScenario)
{
    steps.Then(800, [] {
        const Window w = Inspect();
        CHECK_EQ(w.fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
        CHECK_EQ(w.fields[2]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_ADDRESS"));
        Done();
        PressKey(WXK_ESCAPE);
    });
}

TEST(Window, StartupRefreshFillsBothFields)
{
    GameHome game;
    TestService service(Behaviour{kReply}, ServicePort());
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("address-startup", game.Expected() + kExpectedAddress));
    EXPECT_EQ(service.Requests().size(), 1u);
}

// While a slow reply is awaited the key is already shown and the window
// repaints; the reply shows once it is in. F5 pressed twice meanwhile
// gives one refresh after it.
WINDOW_SCENARIO("address-slow", AddressSlowScenario)
{
    static int paints = 0;
    static int refreshes = 0;
    steps.Then(0, [] {
        const Window w = Inspect();
        w.frame->Bind(wxEVT_PAINT, [](wxPaintEvent& e) { ++paints; e.Skip(); });
        w.frame->Bind(wxEVT_MENU, [](wxCommandEvent& e) { ++refreshes; e.Skip(); }, ID_REFRESH);
        ClickInto(w.fields[0]);
    });
    steps.Then(500, [] {  // the lookup is under way from here
        const Window w = Inspect();
        CHECK(w.fields[2]->GetValue().empty());
        // The key was read first: it does not wait for the service.
        CHECK_EQ(w.fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
        paints = 0;
        w.frame->Refresh();
        PressKey(WXK_F5);
    });
    steps.Then(300, [] {
        CHECK(paints > 0);
        CHECK_EQ(refreshes, 1);
        PressKey(WXK_F5);
    });
    steps.Then(2500, [] {
        const Window w = Inspect();
        CHECK_EQ(refreshes, 2);
        CHECK_EQ(w.fields[2]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_ADDRESS"));
        CHECK_EQ(w.fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
        Done();
        PressKey(WXK_ESCAPE);
    });
}

TEST(Window, SlowReplyKeepsTheWindowAliveAndQueuesOneRefresh)
{
    GameHome game;
    TestService service(Behaviour{"", 2000, kReply}, ServicePort());
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("address-slow", game.Expected() + kExpectedAddress));
    EXPECT_EQ(service.Requests().size(), 2u);  // the start-up's, and one for both F5 presses
}

// Esc while a reply is awaited ends the program at once, with status 0
// (guide keys: Esc).
WINDOW_SCENARIO("address-esc", AddressEscScenario)
{
    steps.Then(0, [] { ClickInto(Inspect().fields[0]); });
    steps.Then(600, [] {
        Done();
        PressKey(WXK_ESCAPE);
    });
}

TEST(Window, EscDuringASlowReplyEndsAtOnce)
{
    GameHome game;
    TestService service(Behaviour{"", 30000, kReply}, ServicePort());
    ASSERT_TRUE(service.ok());
    const ChildResult r = RunWindow("address-esc", game.Expected());
    ExpectCleanRun(r);
    EXPECT_LT(r.seconds, 5.0);
}

// A second refresh keeps the earlier address while it waits for the reply's
// headers, then empties the field and leaves it empty when the reply fails.
WINDOW_SCENARIO("address-second", AddressSecondScenario)
{
    steps.Then(600, [] {
             CHECK_EQ(Inspect().fields[2]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_ADDRESS"));
             SendCommand(ID_REFRESH);
         })
        .Then(300, [] { CHECK_EQ(Inspect().fields[2]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_ADDRESS")); })
        .ThenWhen([] { return Inspect().fields[2]->GetValue().empty(); }, [] {})
        .Then(500, [] {
            CHECK(Inspect().fields[2]->GetValue().empty());
            Done();
            SendCommand(ID_QUIT);
        });
}

TEST(Window, SecondRefreshEmptiesTheFieldOnlyWhenItsReplyIsIn)
{
    GameHome game;
    TestService service(std::vector<Behaviour>{{kReply}, {"", 1000, HttpReply("HTTP/1.0 500 Oops", "", "")}},
                        ServicePort());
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
                        ServicePort());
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

// Ctrl+Shift+C copies the key and the address, and so does the menu from
// the keyboard, Alt+V then O; the copy item works while a lookup is under
// way: it takes what the fields hold then (guide keys: Ctrl+Shift+C, Alt+V, O).
WINDOW_SCENARIO("copy", CopyScenario)
{
    steps.ThenWhen([] { return !Inspect().fields[2]->GetValue().empty(); },
                   [] { ClickInto(Inspect().fields[0]); });
    steps.Then(300, [] {
        wxUIActionSimulator sim;
        sim.Char('C', wxMOD_CONTROL | wxMOD_SHIFT);
    });
    steps.Then(300, [] {
        CHECK_EQ(ClipboardText(), Copied(EnvText("VELINFO_TEST_EXPECTED_KEY"), EnvText("VELINFO_TEST_EXPECTED_ADDRESS")));
        SetClipboardText("");
        wxUIActionSimulator sim;
        sim.Char('V', wxMOD_ALT);  // opens the menu "&Velmoran 2"
    });
    steps.Then(300, [] { PressKey('o'); });  // its item "K&opírovat klíč a adresu"
    steps.Then(300, [] {
        const wxString address = EnvText("VELINFO_TEST_EXPECTED_ADDRESS");
        CHECK_EQ(ClipboardText(), Copied(EnvText("VELINFO_TEST_EXPECTED_KEY"), address));
        CHECK_EQ(Inspect().fields[0]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_PATH"));  // nothing typed

        // The second lookup waits a second for a reply that fails: while
        // it runs, the copy says so and copies nothing.
        ClearMessages();
        SendCommand(ID_REFRESH);
    });
    steps.Then(300, [] {
             SetClipboardText("kept");
             SendCommand(ID_COPY);
             CHECK_EQ(Messages().size(), 1u);
             if (!Messages().empty())
                 CheckMessage(Messages()[0], velinfo::text::kCopyNotYet);
             CHECK_EQ(ClipboardText(), wxString("kept"));
         })
        .ThenWhen([] { return Inspect().fields[2]->GetValue().empty(); }, [] {})
        .Then(300, [] {
            SendCommand(ID_COPY);
            CHECK_EQ(ClipboardText(), Copied(EnvText("VELINFO_TEST_EXPECTED_KEY"), ""));
            Done();
            SendCommand(ID_QUIT);
        });
}

TEST(Window, CopyPutsTheKeyAndTheAddressOnTheClipboard)
{
    GameHome game;
    TestService service(std::vector<Behaviour>{{kReply}, {"", 1000, HttpReply("HTTP/1.0 500 Oops", "", "")}},
                        ServicePort());
    ASSERT_TRUE(service.ok());
    ExpectCleanRun(RunWindow("copy", game.Expected() + kExpectedAddress));
}

// The copy, then Esc: the text must outlive the program, which on X11 only a
// desktop's clipboard keeper can keep (the copy hands it over at once).
WINDOW_SCENARIO("copy-then-close", CopyThenCloseScenario)
{
    steps.ThenWhen([] { return !Inspect().fields[2]->GetValue().empty(); },
                   [] { ClickInto(Inspect().fields[0]); });
    steps.Then(300, [] {
        wxUIActionSimulator sim;
        sim.Char('C', wxMOD_CONTROL | wxMOD_SHIFT);
    });
    steps.Then(300, [] {
        Done();
        PressKey(WXK_ESCAPE);
    });
}

TEST(Window, TheCopyOutlivesTheProgramWithTheDesktopsClipboardKeeper)
{
    GameHome game;
    TestService service(Behaviour{kReply}, ServicePort());
    ASSERT_TRUE(service.ok());
    FILE* keeper = popen("exec /usr/bin/python3 " VELINFO_SOURCE_DIR "/tests/support/clipboard_manager.py 20", "r");
    ASSERT_TRUE(keeper);
    char line[512] = {};
    if (!std::fgets(line, sizeof line, keeper) || std::string(line) != "ready\n") {
        pclose(keeper);
        GTEST_SKIP() << "no clipboard keeper could be started here: " << line;
    }
    ExpectCleanRun(RunWindow("copy-then-close", game.Expected() + kExpectedAddress));
    // The keeper ends once it has saved a text (or after 20 s without one).
    std::string saved;
    while (std::fgets(line, sizeof line, keeper))
        saved += line;
    pclose(keeper);
    EXPECT_EQ(saved, "saved \"Ve\u0159ejn\u00fd CD kl\u00ed\u010d: BDFHJLNP\\nIP adresa: 203.0.113.7\"\n");
}

// The Enhanced Edition before its Multiplayer screen was opened: its user
// folder is shown, and the start-up refresh says that no key is there.
WINDOW_SCENARIO("startup-keyless", StartupKeylessScenario)
{
    steps.ThenWhen([] { return !Messages().empty(); }, [] {
        const Window w = Inspect();
        CHECK_EQ(velinfo::PathOf(w.fields[0]->GetValue()).string(),
                 std::string(std::getenv("VELINFO_TEST_EXPECTED_PATH")));
        CHECK(w.fields[1]->GetValue().empty());
        CHECK_EQ(Messages().size(), 1u);
        CheckMessage(Messages()[0], "NWN nenalezeno");
        Done();
        SendCommand(ID_QUIT);
    });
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

// F6 asks the game server (a fake one the parent runs) and says what came
// back, in the shared message box (guide keys: F6).
WINDOW_SCENARIO("server-check", ServerCheckScenario)
{
    static std::chrono::steady_clock::time_point asked;
    steps.ThenWhen(FolderShown, [] {}).Then(800, [] {  // the start-up refresh is done
        ClearMessages();
        ClickInto(Inspect().fields[0]);
    });
    steps.Then(300, [] {
             asked = std::chrono::steady_clock::now();
             PressKey(WXK_F6);
         })
        .ThenWhen([] { return !Messages().empty(); }, [] {
            // Where the parent says so, the box came within that time.
            long within = 0;
            if (EnvText("VELINFO_TEST_MESSAGE_WITHIN_MS").ToLong(&within) && within > 0)
                CHECK(std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(within));
            const wxString expected = EnvText("VELINFO_TEST_EXPECTED_MESSAGE");
            CHECK_EQ(Messages().size(), 1u);
            CheckMessageBox(Messages()[0]);
            // Read with its non-breaking spaces (after one-letter words) as spaces.
            wxString shown = Messages()[0].text;
            shown.Replace(wxString(wxUniChar(0xA0)), " ");
            if (!MatchesWithRoundTrip(shown, expected))
                Fail(__FILE__, __LINE__, "message '" + Describe(Messages()[0].text) + "', want '" +
                                             Describe(expected) + "'");
            Done();
            PressKey(WXK_ESCAPE);
        });
}

// F6 asks the fake game server on loopback; each way it can answer gives
// its own message. The address field (a service that answers, or none)
// tells the player whether the web works.
TEST(Window, ServerCheckSaysWhatTheServerAnswered)
{
    const std::string where = "127.0.0.1:" + std::to_string(GamePort());
    const std::string answered = "Herní server " + where + " odpovídá.\n\nNázev: ";
    const std::string next = "\n\nKdyž se přesto do hry nepřipojíte, dejte vědět správcům a pošlete jim text této "
                             "hlášky.";
    // The server's build is the other edition's than the key shown (the
    // home's original game, or the Enhanced Edition's user folder).
    const std::string playsEnhanced =
        "\n\nServer hlásí verzi 8193.37, tedy Enhanced Edition, ale klíč v okně je z původní hry (1.69). Server "
        "uvidí klíč Enhanced Edition: když ji máte, vložte do pole Cesta k NWN její složku (se souborem cdkey.ini) "
        "a stiskněte F5.";
    const std::string playsOriginal =
        "\n\nServer hlásí verzi 8109, tedy původní hru (1.69), ale klíč v okně je z Enhanced Edition. Server uvidí "
        "klíč původní hry: když ji máte, vložte do pole Cesta k NWN její složku (se souborem nwncdkey.ini) a "
        "stiskněte F5.";
    const std::string fields = "\nOdezva: %RTT% ms\nHráči: 7/64\nModul: Velmoran\nVerze: 8193.37";
    const std::string full = fields + playsEnhanced + next;
    const std::string original = "\nOdezva: %RTT% ms\nHráči: 7/64\nModul: Velmoran\nVerze: build 8109";
    const std::string noAnswer = "Herní server " + where + " neodpověděl ani na třetí dotaz hry (protokol UDP).";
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
        int withinMs = 0;     // the box comes within this time of F6 (0: any time)
        bool enhanced = false;  // the home has the Enhanced Edition's key, not the original game's
    };
    const Row rows[] = {
        {"at-once", false, answered + "Velmoran 2" + full},
        // A server that answers is said at once: the web's answer, which
        // only matters where the game got none, is not waited for.
        {"at-once", true, answered + "Velmoran 2" + full, 8000, 2000},
        {"late", false, answered + "Velmoran 2" + full},
        {"name-only", false, answered + "Velmoran 2\nOdezva: %RTT% ms" + next},
        {"silent", false, webSilent},
        {"silent", true, webAnswered},
        // The check's own request to the service: a slow reply within its
        // time counts, one past it does not.
        {"silent", true, webAnswered, 1500},
        {"silent", true, webSilent, 8000},
        {nullptr, false, "Dotazy hry na port " + std::to_string(GamePort()) +
                             " serveru 127.0.0.1 byly odmítnuty. Buď na serveru herní server neběží (třeba se právě "
                             "restartuje), nebo dotazy zastavil firewall, třeba i ve vaší síti. Zkuste to za pár "
                             "minut znovu, případně z jiné sítě (třeba z mobilních dat); když to nepomůže, dejte "
                             "vědět správcům."},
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
        // The key shown is the edition the server plays: nothing to say.
        {"at-once", false, answered + "Velmoran 2" + fields + next, 0, 0, true},
        {"build-8109", false, answered + "Velmoran 2" + original + next},
        {"build-8109", false, answered + "Velmoran 2" + original + playsOriginal + next, 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode ? row.mode : "nothing listening") + (row.webAnswers ? ", web answers" : "") +
                     (row.webStallsMs ? " after " + std::to_string(row.webStallsMs) + " ms" : ""));
        GameHome game;
        std::optional<FakeGameServer> server;
        if (row.mode) {
            server.emplace(row.mode, GamePort());
            ASSERT_TRUE(server->ok());
        }
        std::optional<TestService> service;
        if (row.webAnswers)
            service.emplace(row.webStallsMs ? Behaviour{"", row.webStallsMs, kReply} : Behaviour{kReply},
                            ServicePort());
        TempDir enhancedHome;
        enhancedHome.Write(".local/share/Neverwinter Nights/cdkey.ini",
                           "[NWN1]\r\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\r\n");
        const Env home = row.enhanced ? Env{{"HOME", enhancedHome.path().string()},
                                            {"VELINFO_TEST_EXPECTED_PATH",
                                             (std::filesystem::canonical(enhancedHome.path()) /
                                              ".local/share/Neverwinter Nights").string()},
                                            {"VELINFO_TEST_EXPECTED_KEY", "UANPXTFW"}}
                                      : game.Expected();
        ExpectCleanRun(RunWindow("server-check", home + Env{{"VELINFO_TEST_EXPECTED_MESSAGE", row.message},
                                                                       {"VELINFO_TEST_MESSAGE_WITHIN_MS",
                                                                        std::to_string(row.withinMs)}}));
    }
}

// While a check waits, the window answers: a second F6 is ignored, F5
// refreshes beside the check, the menu item works as F6 does, and Esc ends
// the program at once.
WINDOW_SCENARIO("server-busy", ServerBusyScenario)
{
    steps.ThenWhen(FolderShown, [] {}).Then(800, [] {
        ClearMessages();
        ClickInto(Inspect().fields[0]);
    });
    steps.Then(300, [] { PressKey(WXK_F6); })
        .Then(300, [] {
            CHECK(Messages().empty());
            PressKey(WXK_F6);  // ignored: one check at a time
        })
        .Then(300, [] {
            // F5 during the check: the key is read again at once.
            Inspect().fields[1]->SetValue("");
            PressKey(WXK_F5);
        })
        .Then(300, [] {
            CHECK_EQ(Inspect().fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
            CHECK(Messages().empty());  // the check still runs
        })
        .ThenWhen([] { return !Messages().empty(); }, [] {})
        .Then(500, [] {
            CHECK_EQ(Messages().size(), 1u);
            ClearMessages();
            ClickInto(Inspect().fields[0]);
        })
        .Then(300, [] {
            // The menu's item starts a check as F6 does; Esc ends it all.
            wxTheApp->CallAfter([] { SendCommand(ID_CHECK_SERVER); });
        })
        .Then(400, [] {
            // The parent compares this moment with the program's end.
            std::printf("ESC AT %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                                  .count()));
            std::fflush(stdout);
            Done();
            PressKey(WXK_ESCAPE);
        });
}

TEST(Window, ServerCheckKeepsTheWindowAnsweringAndEscEndsIt)
{
    GameHome game;
    FakeGameServer server("silent", GamePort());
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

// Closes the window a given number of milliseconds after start, racing the
// start-up refresh.
WINDOW_SCENARIO("early-close", EarlyCloseScenario)
{
    const char* ms = std::getenv("VELINFO_TEST_CLOSE_MS");
    steps.Then(ms ? std::atoi(ms) : 0, [] {
        Done();
        Inspect().frame->Close();
    });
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

// While the search waits on a share that never answers: the window is up
// and says it is looking, the address (which needs no folder) comes at
// once, F5 on the untouched field waits for the search, a folder typed
// is read by F5 at once, and Esc ends the program at once with status 0.
WINDOW_SCENARIO("search-dead-share", SearchDeadShareScenario)
{
    steps.Then(0, [] {
        const Window w = Inspect();
        CHECK(w.frame->IsShown());
        CHECK_EQ(w.fields[0]->GetValue(), wxString(velinfo::text::kSearching));
        ClickInto(w.fields[0]);
    });
    steps.ThenWhen([] { return !Inspect().fields[2]->GetValue().empty(); }, [] {
             CHECK_EQ(Inspect().fields[2]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_ADDRESS"));
             PressKey(WXK_F5);
         })
        .Then(500, [] {
            // The key waits for the search, and no box says it is missing.
            const Window w = Inspect();
            CHECK_EQ(w.fields[0]->GetValue(), wxString(velinfo::text::kSearching));
            CHECK(w.fields[1]->GetValue().empty());
            CHECK(Messages().empty());
            w.fields[0]->SelectAll();
            wxUIActionSimulator sim;
            sim.Text(EnvText("VELINFO_TEST_OTHER_FOLDER").utf8_str());
        })
        .ThenWhen([] { return Inspect().fields[0]->GetValue() == EnvText("VELINFO_TEST_OTHER_FOLDER"); },
                  [] { PressKey(WXK_F5); })
        .ThenWhen([] { return Inspect().fields[1]->GetValue() == EnvText("VELINFO_TEST_OTHER_KEY"); }, [] {
            CHECK(Messages().empty());
        }, 3000)
        .Then(300, [] {
            // That refresh has ended: the copy takes its key and the
            // address, though the search still waits.
            SendCommand(ID_COPY);
            CHECK(Messages().empty());
            CHECK_EQ(ClipboardText(), Copied(EnvText("VELINFO_TEST_OTHER_KEY"), EnvText("VELINFO_TEST_EXPECTED_ADDRESS")));
            Done();
            PressKey(WXK_ESCAPE);
        });
}

// A library on a share whose server has gone: the window opens as quickly
// as ever, says it is looking, and Esc ends it at once with status 0.
TEST(Window, ADeadShareNeverHoldsUpTheWindow)
{
    velinfo::testing::SlowShareHome home;
    OtherKeyFolder other;
    TestService service(Behaviour{kReply}, ServicePort());
    ASSERT_TRUE(service.ok());
    const ChildResult r = RunWindow("search-dead-share", SlowShare(home, -1) + other.Expected() + kExpectedAddress);
    ExpectCleanRun(r);
    EXPECT_LT(r.seconds, 8.0);
}

// A share that answers slowly: the folder comes when the search has ended,
// and the refreshes asked for meanwhile (the start-up one and F5) run then,
// once, reading the key there.
WINDOW_SCENARIO("search-slow-share", SearchSlowShareScenario)
{
    static int refreshes = 0;
    steps.Then(0, [] {
        const Window w = Inspect();
        CHECK_EQ(w.fields[0]->GetValue(), wxString(velinfo::text::kSearching));
        w.frame->Bind(wxEVT_MENU, [](wxCommandEvent& e) { ++refreshes; e.Skip(); }, ID_REFRESH);
        ClickInto(w.fields[0]);
    });
    steps.Then(300, [] { PressKey(WXK_F5); })
        .Then(100, [] {
            CHECK_EQ(refreshes, 1);
            CHECK_EQ(Inspect().fields[0]->GetValue(), wxString(velinfo::text::kSearching));
        })
        .ThenWhen(FolderShown, [] {
            const Window w = Inspect();
            CHECK_EQ(w.fields[0]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_PATH"));
            // The player clicked into the field: the folder comes in whole
            // selected, so that typing replaces it instead of going in front.
            CHECK_EQ(w.fields[0]->GetStringSelection(), w.fields[0]->GetValue());
        }, 30000)
        .ThenWhen([] { return !Inspect().fields[1]->GetValue().empty(); }, [] {
            CHECK_EQ(Inspect().fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
            CHECK(Messages().empty());
            Inspect().fields[1]->SetValue("");
        })
        .Then(500, [] {
            CHECK(Inspect().fields[1]->GetValue().empty());  // that refresh ran once
            Done();
            PressKey(WXK_ESCAPE);
        });
}

// A share that answers each look-up after 300 ms (seconds in all): the
// folder comes later, the same as on a fast disk, and the refreshes asked
// for meanwhile run then, once.
TEST(Window, ASlowShareDelaysTheFolderNotTheWindow)
{
    velinfo::testing::SlowShareHome home;
    ExpectCleanRun(RunWindow("search-slow-share", SlowShare(home, 300), {}, 60000));
}

// A folder the player typed while the search ran stays: the search's
// answer does not overwrite it, and the refresh then reads the typed one.
WINDOW_SCENARIO("search-typed-over", SearchTypedOverScenario)
{
    steps.Then(0, [] { ClickInto(Inspect().fields[0]); })
        .Then(300, [] {
            CHECK_EQ(Inspect().fields[0]->GetValue(), wxString(velinfo::text::kSearching));
            Inspect().fields[0]->SelectAll();
            wxUIActionSimulator sim;
            sim.Text(EnvText("VELINFO_TEST_OTHER_FOLDER").utf8_str());
        })
        .ThenWhen([] { return !Inspect().fields[1]->GetValue().empty(); }, [] {
            CHECK_EQ(Inspect().fields[0]->GetValue(), EnvText("VELINFO_TEST_OTHER_FOLDER"));
            CHECK_EQ(Inspect().fields[1]->GetValue(), EnvText("VELINFO_TEST_OTHER_KEY"));
            Done();
            PressKey(WXK_ESCAPE);
        }, 30000);
}

TEST(Window, AFolderTypedDuringTheSearchStays)
{
    velinfo::testing::SlowShareHome home;
    OtherKeyFolder other;
    ExpectCleanRun(RunWindow("search-typed-over", SlowShare(home, 300) + other.Expected(), {}, 60000));
}

// Milliseconds on the steady clock, as the parent reads them.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The longest the window's thread went without handling a 10 ms timer's
// event, from Start() on.
struct GapMeter : wxEvtHandler {
    wxTimer timer{this};
    std::chrono::steady_clock::time_point last;
    std::chrono::steady_clock::duration longest{};
    GapMeter()
    {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const auto now = std::chrono::steady_clock::now();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void Start()
    {
        last = std::chrono::steady_clock::now();
        longest = {};
        timer.Start(10);
    }
    long long LongestMs() const { return std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(); }
};

// The key file on a share whose server takes its time, or never answers:
// F5 on its folder leaves the window answering, a second and a third F5
// meanwhile are one more read after it, and Esc closes the window at once
// (guide keys: F5, Esc).
WINDOW_SCENARIO("key-on-share", KeyOnShareScenario)
{
    static GapMeter gaps;
    steps.ThenWhen(FolderShown, [] {})
        .ThenWhen([] { return !Inspect().fields[1]->GetValue().empty(); }, [] { ClickInto(Inspect().fields[0]); })
        .Then(300, [] {
            Inspect().fields[0]->SelectAll();
            wxUIActionSimulator sim;
            sim.Text(EnvText("VELINFO_TEST_SHARE").utf8_str());
        })
        .ThenWhen([] { return Inspect().fields[0]->GetValue() == EnvText("VELINFO_TEST_SHARE"); }, [] {
            gaps.Start();
            PressKey(WXK_F5);
        })
        .Then(1000, [] {
            // The read still waits on the share; the window does not.
            CHECK(gaps.LongestMs() < 250);
            CHECK_EQ(Inspect().fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
            CHECK(Messages().empty());
            PressKey(WXK_F5);
        })
        .Then(200, [] { PressKey(WXK_F5); });
    if (EnvText("VELINFO_TEST_SHARE_DEAD") == "1") {
        steps.Then(300, [] {
            CHECK(gaps.LongestMs() < 250);
            std::printf("ESC AT %lld\n", NowMs());
            std::fflush(stdout);
            Done();
            PressKey(WXK_ESCAPE);
        });
        return;
    }
    steps.ThenWhen([] { return Inspect().fields[1]->GetValue() == EnvText("VELINFO_TEST_SHARE_KEY"); }, [] {}, 30000)
        .Then(EnvText("VELINFO_TEST_SECOND_READ_MS").IsEmpty() ? 0 : wxAtoi(EnvText("VELINFO_TEST_SECOND_READ_MS")), [] {
            CHECK(gaps.LongestMs() < 250);
            CHECK(Messages().empty());
            Done();
            PressKey(WXK_ESCAPE);
        });
}

// The share answers each look-up after half a second: the key comes, and
// the two presses made meanwhile read it once more. The share never
// answers: Esc ends the program at once, though the thread that waits on
// the share keeps the process until the share's server goes.
TEST(Window, AKeyFileOnASlowShareNeverHoldsUpTheWindow)
{
    const std::string key = "Key1=ZYXWV-UTSRQ-PONML-KJIHG\r\n";
    {
        velinfo::testing::FuseShare share(500, 60, key);
        if (!share.ok())
            GTEST_SKIP() << share.why();
        GameHome game;
        ExpectCleanRun(RunWindow("key-on-share", game.Expected() + Env{{"VELINFO_TEST_SHARE", share.Folder()},
                                                                       {"VELINFO_TEST_SHARE_KEY", "YWUSQOMK"},
                                                                       {"VELINFO_TEST_SECOND_READ_MS", "6000"}},
                                 {}, 60000));
        EXPECT_EQ(share.Opens(), 2);
    }
    velinfo::testing::FuseShare dead(-1, 8, key);
    ASSERT_TRUE(dead.ok()) << dead.why();
    GameHome game;
    const ChildResult r = RunWindow("key-on-share", game.Expected() + Env{{"VELINFO_TEST_SHARE", dead.Folder()},
                                                                          {"VELINFO_TEST_SHARE_DEAD", "1"}},
                                    {}, 60000);
    ExpectCleanRun(r);
    const std::size_t esc = r.output.find("ESC AT "), exit = r.output.find("EXIT AT ");
    ASSERT_NE(esc, std::string::npos);
    ASSERT_NE(exit, std::string::npos);
    EXPECT_LT(std::stoll(r.output.substr(exit + 8)) - std::stoll(r.output.substr(esc + 7)), 500);
    EXPECT_EQ(dead.Opens(), 0);  // still asleep in its first look-up
}

// ---- The mechanism under stress: commands in random order while the
// search, the lookups and the server check wait.

pthread_t g_windowThread;

// Every write to a field reaches GTK's own "changed" signal, whoever makes
// it: one made off the window's thread is the fault looked for.
void OnFieldChanged(GtkEditable*, gpointer)
{
    if (!pthread_equal(pthread_self(), g_windowThread))
        Fail(__FILE__, __LINE__, "a field written off the window's thread");
}

WINDOW_SCENARIO("stress", StressScenario)
{
    g_windowThread = pthread_self();
    static std::mt19937 random(static_cast<unsigned>(wxAtoi(EnvText("VELINFO_TEST_SEED"))));
    steps.Then(0, [] {
        for (wxTextCtrl* field : Inspect().fields)
            g_signal_connect(field->GetHandle(), "changed", G_CALLBACK(OnFieldChanged), nullptr);
    });
    const int count = 40 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i)
        steps.Then(static_cast<int>(random() % 80), [] {
            const Window w = Inspect();
            switch (random() % 6) {
            case 0: SendCommand(ID_REFRESH); break;
            case 1: SendCommand(ID_CHECK_SERVER); break;
            case 2: SendCommand(ID_COPY); break;
            // Typing: a folder, nothing, a deleted letter of the search's word.
            case 3: w.fields[0]->SetValue(EnvText("VELINFO_TEST_OTHER_FOLDER")); break;
            case 4: w.fields[0]->SetValue(random() % 2 ? wxString() : wxString(L"Hledám NW")); break;
            case 5: w.fields[0]->AppendText("x"); break;
            }
        });
    steps.Then(static_cast<int>(random() % 100), [] {
        Done();
        if (random() % 2)
            SendCommand(ID_QUIT);
        else
            Inspect().frame->Close();
    });
}

// Hundreds of runs (VELINFO_STRESS_RUNS; a few dozen by default), several
// at once, half of them with a search held for ever on a dead share, the
// others with one that ends after a few slow look-ups; the service stalls
// each lookup and the game server never answers. Built with
// ThreadSanitizer (scripts/test), a race anywhere fails the run.
TEST(Window, RandomCommandsDuringHeldWorkNeverRaceNorWriteOffTheWindowsThread)
{
    const char* setting = std::getenv("VELINFO_STRESS_RUNS");
    const int runs = setting ? std::atoi(setting) : 24;
    velinfo::testing::SlowShareHome home;
    OtherKeyFolder other;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::vector<std::pair<int, ChildResult>> failed;
    const auto worker = [&] {
        // A service and a game server per window at once: each lookup
        // waits a little, each check in vain.
        // A port taken free may be another worker's by the time a server
        // binds it: a few tries, each on ports taken anew.
        std::optional<TestService> held;
        std::optional<FakeGameServer> heldServer;
        for (int attempt = 0; attempt < 5 && !(held && held->ok() && heldServer && heldServer->ok()); ++attempt) {
            held.reset();
            heldServer.reset();
            held.emplace(Behaviour{"", 150, kReply}, velinfo::testing::FreeLoopbackPort(SOCK_STREAM));
            heldServer.emplace("silent", velinfo::testing::FreeLoopbackPort(SOCK_DGRAM));
        }
        if (!held->ok() || !heldServer->ok()) {
            ADD_FAILURE() << "no service or game server";
            return;
        }
        TestService& service = *held;
        FakeGameServer& server = *heldServer;
        for (int run; (run = next++) < runs;) {
            const ChildResult r = RunWindow("stress", SlowShare(home, run % 2 ? -1 : 100) + other.Expected() +
                                                          Env{{"VELINFO_TEST_SEED", std::to_string(run)},
                                                              {"VELINFO_TEST_SERVICE_PORT", std::to_string(service.port())},
                                                              {"VELINFO_TEST_GAME_PORT", std::to_string(server.port())}},
                                            {}, 60000);
            const bool clean = !r.timedOut && r.signal == 0 && r.exitCode == 0 &&
                               r.output.find("FAIL") == std::string::npos &&
                               r.output.find("SCENARIO DONE") != std::string::npos &&
                               r.output.find("Sanitizer") == std::string::npos &&
                               r.output.find("runtime error:") == std::string::npos;
            if (!clean) {
                const std::lock_guard<std::mutex> lock(mutex);
                failed.emplace_back(run, r);
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(2u, std::min(8u, std::thread::hardware_concurrency())); ++i)
        workers.emplace_back(worker);
    for (std::thread& t : workers)
        t.join();
    for (const auto& [run, r] : failed) {
        SCOPED_TRACE("seed " + std::to_string(run));
        ExpectCleanRun(r);
    }
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << runs << " runs failed";
}

// The window as it opens, left alone for another program to look at (the
// accessibility test); it ends by itself after a while (20 s, or
// VELINFO_TEST_IDLE_MS).
WINDOW_SCENARIO("idle", IdleScenario)
{
    long ms = 20000;
    EnvText("VELINFO_TEST_IDLE_MS").ToLong(&ms);
    steps.Then(static_cast<int>(ms), [] {
        Done();
        SendCommand(ID_QUIT);
    });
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
