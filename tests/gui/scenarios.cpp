// Scenarios that run inside the real program's event loop, one per process.
// Each prints "FAIL ..." for a failed check and "SCENARIO DONE" once its last
// step has run; the parent test reads both and the exit status.
#include "gui/scenarios.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/VelInfoApp.h"
#include "frame/VelInfoFrame.h"

namespace {

bool g_failed = false;

void Fail(const char* file, int line, const std::string& what)
{
    std::printf("FAIL %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
    g_failed = true;
}

std::string Describe(const wxString& s) { return s.utf8_string(); }
template <typename T>
std::string Describe(const T& v)
{
    return std::to_string(v);
}

#define CHECK(cond) \
    do { \
        if (!(cond)) \
            Fail(__FILE__, __LINE__, #cond); \
    } while (0)
#define CHECK_EQ(a, b) \
    do { \
        const auto& va = (a); \
        const auto& vb = (b); \
        if (!(va == vb)) \
            Fail(__FILE__, __LINE__, \
                 std::string(#a " == " #b ": '") + Describe(va) + "' vs '" + Describe(vb) + "'"); \
    } while (0)

// Steps run one after another from the event loop, each after its delay.
class Steps : public wxEvtHandler {
public:
    Steps() { Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RunNext(); }); }

    Steps& Then(int delayMs, std::function<void()> step)
    {
        m_steps.push_back({delayMs, std::move(step)});
        return *this;
    }

    // Waits (up to `timeoutMs`) until `ready` holds, then runs `step`; a
    // wait in vain fails the scenario.
    Steps& ThenWhen(std::function<bool()> ready, std::function<void()> step, int timeoutMs = 10000)
    {
        m_steps.push_back({50, [this, ready, step, timeoutMs] {
                               Poll(ready, step, wxGetLocalTimeMillis() + timeoutMs);
                           }});
        return *this;
    }

    void Start() { Schedule(); }

private:
    void Schedule()
    {
        if (!m_steps.empty())
            m_timer.StartOnce(m_steps.front().first > 0 ? m_steps.front().first : 1);
    }
    void Poll(std::function<bool()> ready, std::function<void()> step, wxLongLong deadline)
    {
        if (!ready() && wxGetLocalTimeMillis() < deadline) {
            m_steps.push_front({50, [this, ready, step, deadline] { Poll(ready, step, deadline); }});
            m_timer.StartOnce(50);
            return;
        }
        if (!ready())
            Fail(__FILE__, __LINE__, "waited in vain");
        step();
    }
    void RunNext()
    {
        auto step = std::move(m_steps.front().second);
        m_steps.pop_front();
        // The next step is due on time even when this one ends up running
        // the start-up refresh inside it (the simulator dispatches events).
        Schedule();
        step();
    }

    std::deque<std::pair<int, std::function<void()>>> m_steps;
    wxTimer m_timer{this};
};

struct Window {
    VelInfoFrame* frame = nullptr;
    std::vector<wxTextCtrl*> fields;
    std::vector<wxStaticText*> labels;
};

Window Inspect()
{
    Window w;
    w.frame = dynamic_cast<VelInfoFrame*>(wxTheApp->GetTopWindow());
    if (!w.frame)
        return w;
    for (wxWindow* child : w.frame->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            w.fields.push_back(field);
        else if (auto* label = dynamic_cast<wxStaticText*>(child))
            w.labels.push_back(label);
    }
    return w;
}

void Done()
{
    std::printf("SCENARIO DONE\n");
    std::fflush(stdout);
}

// Clicks into a field, so that simulated keys reach the window.
void ClickInto(wxWindow* window)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->GetScreenRect().GetLeftTop() + wxPoint(10, window->GetSize().y / 2));
    sim.MouseClick();
}

void PressKey(int key)
{
    wxUIActionSimulator sim;
    sim.Char(key);
}

using Scenario = std::function<void(Steps&)>;

// Every modal message box is answered with OK at once and noted here, so
// that scenarios can check what was shown without a real dialog blocking.
struct Message {
    wxString caption, text;
    long style;
    wxWindow* parent;
};
std::vector<Message> g_messages;

class MessageRecorder : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box) {
            Fail(__FILE__, __LINE__, "a modal dialog that is no message box");
            return wxID_CANCEL;
        }
        g_messages.push_back({box->GetCaption(), box->GetMessage(), box->GetMessageDialogStyle(),
                              box->GetParent()});
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

void CheckMessage(const Message& m, const wxString& text)
{
    CHECK_EQ(m.caption, wxString("Velmoran 2"));
    CHECK_EQ(m.text, text);
    CHECK(m.parent == wxTheApp->GetTopWindow());
    // One OK button, no icon, no other flag.
    CHECK_EQ(m.style, long(wxOK | wxICON_NONE));
}

void SendCommand(int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    Inspect().frame->GetEventHandler()->ProcessEvent(command);
}

wxString EnvText(const char* name)
{
    const char* value = std::getenv(name);
    return wxString::FromUTF8(value ? value : "");
}

void LayoutScenario(Steps& steps)
{
    steps.Then(0, [] {
        const Window w = Inspect();
        if (!w.frame) {
            Fail(__FILE__, __LINE__, "no VelInfoFrame as the top window");
            return;
        }
        CHECK_EQ(w.frame->GetTitle(), wxString("Velmoran 2 info"));
        const long style = w.frame->GetWindowStyleFlag();
        CHECK((style & (wxCAPTION | wxMINIMIZE_BOX | wxCLOSE_BOX)) == (wxCAPTION | wxMINIMIZE_BOX | wxCLOSE_BOX));
        CHECK((style & (wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxSYSTEM_MENU)) == 0);
        CHECK(w.frame->GetMinSize() == w.frame->GetSize());
        CHECK(w.frame->GetMaxSize() == w.frame->GetSize());

        CHECK_EQ(w.fields.size(), 3u);
        CHECK_EQ(w.labels.size(), 3u);
        if (w.fields.size() != 3 || w.labels.size() != 3)
            return;
        CHECK(w.fields[0]->IsEditable());
        CHECK(!w.fields[1]->IsEditable() && w.fields[1]->IsEnabled());
        CHECK(!w.fields[2]->IsEditable() && w.fields[2]->IsEnabled());
        const char* expectedPath = std::getenv("VELINFO_TEST_EXPECTED_PATH");
        CHECK_EQ(w.fields[0]->GetValue(), wxString::FromUTF8(expectedPath ? expectedPath : ""));

        const wxString labelTexts[3] = {"Cesta k NWN", wxString::FromUTF8("Veřejný CD klíč"), "IP adresa"};
        const wxSize client = w.frame->GetClientSize();
        for (int i = 0; i < 3; ++i) {
            const wxRect field = w.fields[i]->GetRect();
            const wxRect label = w.labels[i]->GetRect();
            CHECK_EQ(w.labels[i]->GetLabel(), labelTexts[i]);
            // The classic geometry, grown only where the toolkit's font needs it.
            CHECK_EQ(label.x, 5);
            CHECK(field.x >= 100 && field.width == 290 && field.height >= 20);
            CHECK(field.y >= 20 + 30 * i);
            if (i > 0)
                CHECK(field.y >= w.fields[i - 1]->GetRect().GetBottom() + 10);
            // Every text whole: the label's text fits its box, nothing
            // overlaps, everything lies inside the client area.
            const wxSize text = w.labels[i]->GetTextExtent(labelTexts[i]);
            CHECK(label.width >= text.x);
            CHECK(label.height >= text.y);
            CHECK(label.GetRight() < field.x);
            CHECK(label.y >= field.y && label.GetBottom() <= field.GetBottom());
            CHECK(field.GetRight() < client.x && field.GetBottom() < client.y);
        }

        wxMenuBar* bar = w.frame->GetMenuBar();
        CHECK(bar && bar->GetMenuCount() == 1);
        if (!bar || bar->GetMenuCount() != 1)
            return;
        CHECK_EQ(bar->GetMenuLabel(0), wxString("&Velmoran 2"));
        wxMenu* menu = bar->GetMenu(0);
        CHECK_EQ(menu->GetMenuItemCount(), 4u);
        const int ids[4] = {ID_REFRESH, ID_ABOUT, wxID_SEPARATOR, ID_QUIT};
        const char* texts[4] = {"&Aktualizovat", "&Help", "", "&Konec"};
        const char* keys[4] = {"F5", "", "", "Esc"};
        for (size_t i = 0; i < 4 && i < menu->GetMenuItemCount(); ++i) {
            const wxMenuItem* item = menu->FindItemByPosition(i);
            CHECK_EQ(item->GetId(), ids[i]);
            if (item->IsSeparator())
                continue;
            CHECK_EQ(item->GetItemLabel().BeforeFirst('\t'), wxString(texts[i]));
            const wxAcceleratorEntry* accel = item->GetAccel();
            CHECK_EQ(accel ? accel->ToRawString() : wxString(), wxString(keys[i]));
            delete accel;
            CHECK(item->GetHelp().empty());
        }
    });
    steps.Then(100, [] { ClickInto(Inspect().fields[0]); })
        .Then(300, [] {
            // Without a game entry, the start-up refresh says so, once.
            const bool noGame = EnvText("VELINFO_TEST_EXPECTED_PATH") == "not found";
            CHECK_EQ(g_messages.size(), noGame ? 1u : 0u);
            if (noGame && !g_messages.empty())
                CheckMessage(g_messages[0], "NWN nenalezeno");
            Done();
            PressKey(WXK_ESCAPE);
        });
}

void KeysScenario(Steps& steps)
{
    static int refreshes = 0;
    static wxString path;
    steps.Then(0, [] {
        Window w = Inspect();
        w.frame->Bind(wxEVT_MENU, [](wxCommandEvent& e) { ++refreshes; e.Skip(); }, ID_REFRESH);
        path = w.fields[0]->GetValue();
        ClickInto(w.fields[0]);
    });
    steps.Then(300, [] { PressKey(WXK_F5); })
        .Then(300, [] {
            const Window w = Inspect();
            CHECK_EQ(refreshes, 1);
            CHECK_EQ(w.fields[0]->GetValue(), path);  // F5 is never typed into the field
            PressKey(WXK_F5);
        })
        .Then(300, [] {
            CHECK_EQ(refreshes, 2);
            PressKey(WXK_TAB);
        })
        .Then(300, [] {
            const Window w = Inspect();
            CHECK(wxWindow::FindFocus() == w.fields[0]);
            PressKey(WXK_RETURN);
        })
        .Then(300, [] {
            const Window w = Inspect();
            CHECK_EQ(refreshes, 2);  // Enter does not refresh
            w.fields[0]->SetValue("");
            PressKey('x');
        })
        .Then(300, [] {
            const Window w = Inspect();
            CHECK_EQ(w.fields[0]->GetValue(), wxString("x"));
            ClickInto(w.fields[1]);
        })
        .Then(300, [] {
            const Window w = Inspect();
            const wxString before = w.fields[1]->GetValue();
            PressKey('y');
            wxTheApp->CallAfter([before] { CHECK_EQ(Inspect().fields[1]->GetValue(), before); });
        })
        .Then(300, [] {
            Done();
            SendCommand(ID_QUIT);  // what the exit menu item sends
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
void KeyRefreshScenario(Steps& steps)
{
    steps.Then(500, [] {
        const Window w = Inspect();
        CHECK_EQ(w.fields[1]->GetValue(), wxString("BDFHJLNP"));
        CHECK(g_messages.empty());
        ClickInto(w.fields[0]);
    });
    steps.Then(300, [] {
        Inspect().fields[0]->SelectAll();
        wxUIActionSimulator sim;
        sim.Text(EnvText("VELINFO_TEST_OTHER_FOLDER").utf8_str());
    });
    steps.ThenWhen([] { return Inspect().fields[0]->GetValue() == EnvText("VELINFO_TEST_OTHER_FOLDER"); },
                   [] { PressKey(WXK_F5); })
        .ThenWhen([] { return Inspect().fields[1]->GetValue() == "YWUSQOMK"; }, [] {
            CHECK(g_messages.empty());
            Done();
            PressKey(WXK_ESCAPE);
        });
}

// A refresh that finds no key shows the message once and keeps the old key;
// so does the About box, with its own text.
void KeyMissingScenario(Steps& steps)
{
    steps.Then(500, [] {
        const Window w = Inspect();
        CHECK_EQ(w.fields[1]->GetValue(), wxString("BDFHJLNP"));
        w.fields[0]->SetValue(EnvText("VELINFO_TEST_OTHER_FOLDER"));
        SendCommand(ID_REFRESH);
        CHECK_EQ(g_messages.size(), 1u);
        if (!g_messages.empty())
            CheckMessage(g_messages[0], "NWN nenalezeno");
        CHECK_EQ(w.fields[1]->GetValue(), wxString("BDFHJLNP"));

        g_messages.clear();
        SendCommand(ID_ABOUT);
        CHECK_EQ(g_messages.size(), 1u);
        if (!g_messages.empty()) {
            CheckMessage(g_messages[0], g_messages[0].text);
            CHECK(g_messages[0].text.StartsWith("Velmoran 2 info by "));
            CHECK(g_messages[0].text.EndsWith(">"));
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
        CHECK_EQ(w.fields[1]->GetValue(), wxString("BDFHJLNP"));
        CHECK_EQ(w.fields[2]->GetValue(), EnvText("VELINFO_TEST_EXPECTED_ADDRESS"));
        Done();
        PressKey(WXK_ESCAPE);
    });
}

// While a slow reply is awaited the window repaints and runs its timers; F5
// is ignored; the reply shows once it is in.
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
        CHECK_EQ(w.fields[1]->GetValue(), wxString("BDFHJLNP"));
        Done();
        PressKey(WXK_ESCAPE);
    });
}

// Esc while a reply is awaited ends the program at once.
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
        CHECK_EQ(Inspect().fields[2]->GetValue(), wxString("203.0.113.7"));
        static bool checkedWhileWaiting = false;
        static wxTimer during;
        during.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            CHECK_EQ(Inspect().fields[2]->GetValue(), wxString("203.0.113.7"));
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

const std::map<std::string, Scenario>& All()
{
    static const std::map<std::string, Scenario> all = {
        {"layout", LayoutScenario},
        {"keys", KeysScenario},
        {"early-close", EarlyCloseScenario},
        {"key-refresh", KeyRefreshScenario},
        {"key-missing", KeyMissingScenario},
        {"address-startup", AddressStartupScenario},
        {"address-slow", AddressSlowScenario},
        {"address-esc", AddressEscScenario},
        {"address-second", AddressSecondScenario},
    };
    return all;
}

class ScenarioApp : public VelInfoApp {
public:
    explicit ScenarioApp(Scenario scenario) : m_scenario(std::move(scenario)) {}

    bool OnInit() override
    {
        m_recorder.Register();
        if (!VelInfoApp::OnInit())
            return false;
        m_scenario(m_steps);
        m_steps.Start();
        return true;
    }

private:
    Scenario m_scenario;
    Steps m_steps;
    MessageRecorder m_recorder;
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    std::printf("FAIL wx assertion %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    std::fflush(stdout);
    std::abort();
}

}  // namespace

int RunScenario(const char* name, int argc, char** argv)
{
    const auto found = All().find(name);
    if (found == All().end()) {
        std::printf("FAIL unknown scenario %s\n", name);
        return 2;
    }
    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new ScenarioApp(found->second));
    const int status = wxEntry(argc, argv);
    std::printf("EXIT STATUS %d\n", status);
    return g_failed ? 1 : status;
}
