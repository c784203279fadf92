// Scenarios that run inside the real program's event loop, one per process.
// Each prints "FAIL ..." for a failed check and "SCENARIO DONE" once its last
// step has run; the parent test reads both and the exit status. Values the
// fixture decides (the folder, the key) come from the parent test in
// VELINFO_TEST_* variables.
#include "gui/scenarios.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "platform/path.h"

namespace velinfo::gui {

namespace {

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

// The window as it opens: style, rows, menu, the folder found; then the
// start-up refresh's message only where no game was found.
void LayoutScenario(Steps& steps)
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

// The start-up refresh fills the folder and the key without a message.
void StartupFieldsScenario(Steps& steps)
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

// F5 refreshes, also with the focus in the folder field, and is never typed
// into it; Tab keeps the focus there; Enter does not refresh; the key field
// takes no typing (guide keys: F5, Tab, Enter).
void KeysScenario(Steps& steps)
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

// Closes the window a given number of milliseconds after start, racing the
// start-up refresh.
void EarlyCloseScenario(Steps& steps)
{
    const char* ms = std::getenv("VELINFO_TEST_CLOSE_MS");
    steps.Then(ms ? std::atoi(ms) : 0, [] {
        Done();
        Inspect().frame->Close();
    });
}

// The start-up refresh fills the key field; a folder typed into the folder
// field and F5 read the key file there.
wxString ClipboardText();
void SetClipboardText(const wxString& text);

// A folder typed into the field, or pasted as the guide says: F5 reads the
// key there (guide keys: Ctrl+A, Ctrl+V, F5).
void KeyRefreshScenario(Steps& steps)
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

// A refresh that finds no key shows the message once and keeps the old key;
// so does the About box, with its own text. Both open synchronously, inside
// the command.
void KeyMissingScenario(Steps& steps)
{
    steps.ThenWhen(FolderShown, [] {}).Then(500, [] {
        const Window w = Inspect();
        const wxString key = EnvText("VELINFO_TEST_EXPECTED_KEY");
        CHECK_EQ(w.fields[1]->GetValue(), key);
        w.fields[0]->SetValue(EnvText("VELINFO_TEST_OTHER_FOLDER"));
        SendCommand(ID_REFRESH);
        CHECK_EQ(Messages().size(), 1u);
        if (!Messages().empty())
            CheckMessage(Messages()[0], "NWN nenalezeno");
        CHECK_EQ(w.fields[1]->GetValue(), key);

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

// The start-up refresh fills both fields.
void AddressStartupScenario(Steps& steps)
{
    steps.Then(800, [] {
        const Window w = Inspect();
        CHECK_EQ(w.fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
        CHECK_EQ(w.fields[2]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_ADDRESS"));
        Done();
        PressKey(WXK_ESCAPE);
    });
}

// While a slow reply is awaited the key is already shown, the window repaints
// and runs its timers; F5 is ignored; the reply shows once it is in.
void AddressSlowScenario(Steps& steps)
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

// Esc while a reply is awaited ends the program at once, with status 0
// (guide keys: Esc).
void AddressEscScenario(Steps& steps)
{
    steps.Then(0, [] { ClickInto(Inspect().fields[0]); });
    steps.Then(600, [] {
        Done();
        PressKey(WXK_ESCAPE);
    });
}

// A second refresh keeps the earlier address while it waits for the reply's
// headers, then empties the field and leaves it empty when the reply fails.
void AddressSecondScenario(Steps& steps)
{
    steps.Then(600, [] {
        const wxString first = EnvText("VELINFO_TEST_EXPECTED_ADDRESS");
        CHECK_EQ(Inspect().fields[2]->GetValue(), first);
        static bool checkedWhileWaiting = false;
        static wxTimer during;
        during.Bind(wxEVT_TIMER, [first](wxTimerEvent&) {
            CHECK_EQ(Inspect().fields[2]->GetValue(), first);
            checkedWhileWaiting = true;
        });
        during.StartOnce(300);
        SendCommand(ID_REFRESH);  // returns when this lookup has ended
        CHECK(checkedWhileWaiting);
        CHECK(Inspect().fields[2]->GetValue().empty());
        Done();
        SendCommand(ID_QUIT);
    });
}

// The Enhanced Edition before its Multiplayer screen was opened: its user
// folder is shown, and the start-up refresh says that no key is there.
void StartupKeylessScenario(Steps& steps)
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

// Ctrl+Shift+C copies the key and the address, and so does the menu from
// the keyboard, Alt+V then O; the copy item works while a lookup is under
// way: it takes what the fields hold then (guide keys: Ctrl+Shift+C, Alt+V, O).
void CopyScenario(Steps& steps)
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

        // The second lookup waits a second for a reply that fails.
        static wxTimer during;
        during.Bind(wxEVT_TIMER, [](wxTimerEvent&) { SendCommand(ID_COPY); });
        during.StartOnce(300);
        SendCommand(ID_REFRESH);  // returns when this lookup has ended
        CHECK(Inspect().fields[2]->GetValue().empty());
        CHECK_EQ(ClipboardText(), Copied(EnvText("VELINFO_TEST_EXPECTED_KEY"), address));

        SendCommand(ID_COPY);
        CHECK_EQ(ClipboardText(), Copied(EnvText("VELINFO_TEST_EXPECTED_KEY"), ""));
        Done();
        SendCommand(ID_QUIT);
    });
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

// F6 asks the game server (a fake one the parent runs) and says what came
// back, in the shared message box (guide keys: F6).
void ServerCheckScenario(Steps& steps)
{
    steps.ThenWhen(FolderShown, [] {}).Then(800, [] {  // the start-up refresh is done
        ClearMessages();
        ClickInto(Inspect().fields[0]);
    });
    steps.Then(300, [] { PressKey(WXK_F6); })
        .ThenWhen([] { return !Messages().empty(); }, [] {
            const wxString expected = EnvText("VELINFO_TEST_EXPECTED_MESSAGE");
            CHECK_EQ(Messages().size(), 1u);
            CheckMessageBox(Messages()[0]);
            if (!MatchesWithRoundTrip(Messages()[0].text, expected))
                Fail(__FILE__, __LINE__, "message '" + Describe(Messages()[0].text) + "', want '" +
                                             Describe(expected) + "'");
            Done();
            PressKey(WXK_ESCAPE);
        });
}

// While a check waits, the window answers: a second F6 is ignored, F5
// waits for the check's end, the menu item works as F6 does, and Esc ends
// the program at once.
void ServerBusyScenario(Steps& steps)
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
            // F5 during the check: the key field is refreshed once it ends.
            Inspect().fields[1]->SetValue("");
            PressKey(WXK_F5);
        })
        .Then(300, [] { CHECK(Inspect().fields[1]->GetValue().empty()); })
        .ThenWhen([] { return !Messages().empty(); }, [] {})
        .Then(500, [] {
            CHECK_EQ(Messages().size(), 1u);
            CHECK_EQ(Inspect().fields[1]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_KEY"));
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

// While the search waits on a share that never answers: the window is up
// and says it is looking, F5 waits for the search, and Esc ends the
// program at once with status 0.
void SearchDeadShareScenario(Steps& steps)
{
    steps.Then(0, [] {
        const Window w = Inspect();
        CHECK(w.frame->IsShown());
        CHECK_EQ(w.fields[0]->GetValue(), wxString(velinfo::text::kSearching));
        ClickInto(w.fields[0]);
    });
    steps.Then(300, [] { PressKey(WXK_F5); })
        .Then(500, [] {
            // Neither the start-up refresh nor F5 ran: both wait for the search.
            const Window w = Inspect();
            CHECK_EQ(w.fields[0]->GetValue(), wxString(velinfo::text::kSearching));
            CHECK(w.fields[1]->GetValue().empty());
            CHECK(Messages().empty());
            Done();
            PressKey(WXK_ESCAPE);
        });
}

// A share that answers slowly: the folder comes when the search has ended,
// and the refreshes asked for meanwhile (the start-up one and F5) run then,
// once, reading the key there.
void SearchSlowShareScenario(Steps& steps)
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

// A folder the player typed while the search ran stays: the search's
// answer does not overwrite it, and the refresh then reads the typed one.
void SearchTypedOverScenario(Steps& steps)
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

// The window as it opens, left alone for another program to look at (the
// accessibility test); it ends by itself after a while.
void IdleScenario(Steps& steps)
{
    steps.Then(20000, [] {
        Done();
        SendCommand(ID_QUIT);
    });
}

}  // namespace

const Scenario* FindScenario(const std::string& name)
{
    static const std::map<std::string, Scenario> all = {
        {"layout", LayoutScenario},
        {"startup-fields", StartupFieldsScenario},
        {"keys", KeysScenario},
        {"early-close", EarlyCloseScenario},
        {"key-refresh", KeyRefreshScenario},
        {"key-missing", KeyMissingScenario},
        {"address-startup", AddressStartupScenario},
        {"address-slow", AddressSlowScenario},
        {"address-esc", AddressEscScenario},
        {"address-second", AddressSecondScenario},
        {"startup-keyless", StartupKeylessScenario},
        {"copy", CopyScenario},
        {"idle", IdleScenario},
        {"server-check", ServerCheckScenario},
        {"server-busy", ServerBusyScenario},
        {"search-dead-share", SearchDeadShareScenario},
        {"search-slow-share", SearchSlowShareScenario},
        {"search-typed-over", SearchTypedOverScenario},
    };
    const auto found = all.find(name);
    return found == all.end() ? nullptr : &found->second;
}

}  // namespace velinfo::gui
