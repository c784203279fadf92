/*
 * Runs one named scenario against the real application in this process and turns the outcome into
 * an exit status. RunScenario installs an application object whose OnInit lets the scenario fill a
 * queue of steps, and a one-shot timer then runs them from the event loop. Failed checks print a
 * line and set a shared flag instead of stopping the run. A modal dialog hook answers dialogs in
 * place of a user and keeps message boxes in a shared list that the steps read back.
 */
#include "gui/harness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/VelInfoApp.h"
#include "frame/VelInfoFrame.h"
#include "frame/texts.h"

namespace velinfo::gui {

namespace {

bool g_failed = false;
std::vector<Message> g_messages;
bool g_holdMessages = false;
// Points at a loop on the stack of MessageRecorder::Enter, so it is non-null only while a box is
// held.
wxEventLoopBase* g_holdLoop = nullptr;

class MessageRecorder : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box) {
            Fail(__FILE__, __LINE__, "a modal dialog that is no message box");
            return wxID_CANCEL;
        }
        // Noted before any hold, so a step can find the box in Messages() while it is still open.
        g_messages.push_back({box->GetCaption(), box->GetMessage(), box->GetMessageDialogStyle(),
                              box->GetParent()});
        if (g_holdMessages) {
            // Open as a modal box is, until the scenario lets it go: the
            // box's own loop runs the program's events meanwhile.
            wxEventLoop loop;
            g_holdLoop = &loop;
            loop.Run();
            g_holdLoop = nullptr;
        }
        // Any result but wxID_NONE keeps the dialog from being shown and becomes what ShowModal
        // returns.
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// The real application, with the scenario's steps started once it runs.
class ScenarioApp : public VelInfoApp {
public:
    explicit ScenarioApp(Scenario scenario) : m_scenario(std::move(scenario)) {}

    bool OnInit() override
    {
        // Registered before the base OnInit, so that a box opened during start-up is answered too.
        m_recorder.Register();
        if (!VelInfoApp::OnInit())
            return false;
        m_scenario(m_steps);
        m_steps.Start();
        return true;
    }

    // The moment the window is gone and the program ends, for a parent
    // that compares it with a key's press (a process may outlive it while
    // a thread sleeps inside the kernel).
    int OnExit() override
    {
        std::printf("EXIT AT %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                              std::chrono::steady_clock::now().time_since_epoch())
                                                              .count()));
        std::fflush(stdout);
        return VelInfoApp::OnExit();
    }

private:
    Scenario m_scenario;
    Steps m_steps;
    MessageRecorder m_recorder;
};

// An assertion would otherwise open a dialog that nobody answers.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::printf("FAIL wx assertion %s:%d in %s: %s %s\n", file.utf8_str().data(), line, func.utf8_str().data(),
                cond.utf8_str().data(), msg.utf8_str().data());
    // abort() need not flush stdio, so without this the line above could be lost.
    std::fflush(stdout);
    std::abort();
}

}  // namespace

void Fail(const char* file, int line, const std::string& what)
{
    std::printf("FAIL %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
    // Never reset: one failed check decides the exit status, whatever passes later.
    g_failed = true;
}

Steps::Steps()
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RunNext(); });
}

Steps& Steps::Then(int delayMs, std::function<void()> step)
{
    m_steps.push_back({delayMs, std::move(step)});
    return *this;
}

Steps& Steps::ThenWhen(std::function<bool()> ready, std::function<void()> step, int timeoutMs)
{
    // The deadline is worked out when this step comes up, not when it is queued, so earlier steps
    // use up none of the timeout.
    m_steps.push_back({50, [this, ready, step, timeoutMs] { Poll(ready, step, wxGetLocalTimeMillis() + timeoutMs); }});
    return *this;
}

void Steps::Start() { Schedule(); }

void Steps::Schedule()
{
    // A delay of 0 becomes 1 ms, so even an immediate step runs from a timer event and not inside
    // the caller.
    if (!m_steps.empty())
        m_timer.StartOnce(m_steps.front().first > 0 ? m_steps.front().first : 1);
}

void Steps::Poll(std::function<bool()> ready, std::function<void()> step, wxLongLong deadline)
{
    if (!ready() && wxGetLocalTimeMillis() < deadline) {
        // Goes back to the front, so later steps cannot overtake the wait. RunNext has already
        // started the timer for the step behind this one; StartOnce(50) replaces that start.
        m_steps.push_front({50, [this, ready, step, deadline] { Poll(ready, step, deadline); }});
        m_timer.StartOnce(50);
        return;
    }
    // Asked once more, so a condition that came true at the deadline still passes. After a failure
    // the step runs all the same and must cope with the condition not holding.
    if (!ready())
        Fail(__FILE__, __LINE__, "waited in vain");
    step();
}

void Steps::RunNext()
{
    // Taken out of the queue before it runs, since a step may push to the queue or run events that
    // pop from it. Delays count from the start of the previous step: one due after 300 ms runs
    // inside a step that spends 1000 ms in a nested loop.
    auto step = std::move(m_steps.front().second);
    m_steps.pop_front();
    // The next step is due on time even when this one ends up running the
    // start-up refresh inside it (the simulator dispatches events).
    Schedule();
    step();
}

Window Inspect()
{
    Window w;
    w.frame = dynamic_cast<VelInfoFrame*>(wxTheApp->GetTopWindow());
    if (!w.frame)
        return w;
    // Only direct children are seen, in the order of the frame's child list; indexes such as
    // fields[0] rely on it.
    for (wxWindow* child : w.frame->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            w.fields.push_back(field);
        else if (auto* label = dynamic_cast<wxStaticText*>(child))
            w.labels.push_back(label);
    }
    return w;
}

bool FolderShown()
{
    const Window w = Inspect();
    return !w.fields.empty() && w.fields[0]->GetValue() != velinfo::text::kSearching;
}

void Done()
{
    std::printf("SCENARIO DONE\n");
    std::fflush(stdout);
}

void ClickInto(wxWindow* window)
{
    wxUIActionSimulator sim;
    // The simulator takes screen coordinates: a field at (100, 200), 20 high, is clicked at (110,
    // 210).
    sim.MouseMove(window->GetScreenRect().GetLeftTop() + wxPoint(10, window->GetSize().y / 2));
    sim.MouseClick();
}

void PressKey(int key)
{
    wxUIActionSimulator sim;
    sim.Char(key);
}

void SendCommand(int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    // Handled before this returns, unlike a simulated key, which arrives through the event loop.
    Inspect().frame->GetEventHandler()->ProcessEvent(command);
}

wxString EnvText(const char* name)
{
    const char* value = std::getenv(name);
    return wxString::FromUTF8(value ? value : "");
}

const std::vector<Message>& Messages() { return g_messages; }
void ClearMessages() { g_messages.clear(); }
void SetMessageHold(bool hold)
{
    // Cleared before the loop is told to exit, so the next box is not held.
    g_holdMessages = hold;
    if (!hold && g_holdLoop)
        g_holdLoop->Exit();
}

void CheckMessageBox(const Message& m)
{
    CHECK_EQ(m.caption, wxString("Velmoran 2"));
    CHECK(m.parent == wxTheApp->GetTopWindow());
    CHECK_EQ(m.style, long(wxOK | wxICON_NONE));
}

void CheckMessage(const Message& m, const wxString& text)
{
    CheckMessageBox(m);
    CHECK_EQ(m.text, text);
}

namespace {

std::map<std::string, Scenario>& Scenarios()
{
    // Built on first use, because WINDOW_SCENARIO registers during static initialisation, whose
    // order across source files is not fixed.
    static std::map<std::string, Scenario> all;
    return all;
}

}  // namespace

bool RegisterScenario(const char* name, Scenario scenario)
{
    // A name already taken keeps its first scenario, and the result is false.
    return Scenarios().emplace(name, std::move(scenario)).second;
}

const Scenario* FindScenario(const std::string& name)
{
    const auto found = Scenarios().find(name);
    return found == Scenarios().end() ? nullptr : &found->second;
}

}  // namespace velinfo::gui

int RunScenario(const char* name, int argc, char** argv)
{
    const velinfo::gui::Scenario* scenario = velinfo::gui::FindScenario(name);
    if (!scenario) {
        std::printf("FAIL unknown scenario %s\n", name);
        return 2;
    }
    wxSetAssertHandler(velinfo::gui::FailOnAssert);
    // wxWidgets takes ownership of the application object and deletes it during wxEntry's cleanup.
    wxApp::SetInstance(new velinfo::gui::ScenarioApp(*scenario));
    const int status = wxEntry(argc, argv);
    std::printf("EXIT STATUS %d\n", status);
    // A failed check outranks the application's own status: with status 0 the line above prints 0,
    // yet 1 is returned.
    return velinfo::gui::g_failed ? 1 : status;
}
