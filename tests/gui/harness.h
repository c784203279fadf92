#pragma once

// What the window scenarios are written with: steps run from the real
// program's event loop, checks that report instead of aborting, and a
// recorder that answers every message box.
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

class VelInfoFrame;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

namespace velinfo::gui {

// Prints "FAIL file:line: what"; the parent test reads it.
void Fail(const char* file, int line, const std::string& what);

inline std::string Describe(const wxString& s) { return s.utf8_string(); }
inline std::string Describe(const std::string& s) { return s; }
template <typename T>
std::string Describe(const T& v)
{
    return std::to_string(v);
}

#define CHECK(cond) \
    do { \
        if (!(cond)) \
            ::velinfo::gui::Fail(__FILE__, __LINE__, #cond); \
    } while (0)
// The operands are copied: a reference to a temporary (`Func()[0]`) would
// dangle by the time it is compared.
#define CHECK_EQ(a, b) \
    do { \
        const auto va = (a); \
        const auto vb = (b); \
        if (!(va == vb)) \
            ::velinfo::gui::Fail(__FILE__, __LINE__, std::string(#a " == " #b ": '") + \
                                                         ::velinfo::gui::Describe(va) + "' vs '" + \
                                                         ::velinfo::gui::Describe(vb) + "'"); \
    } while (0)

// Steps run one after another from the event loop, each after its delay.
class Steps : public wxEvtHandler {
public:
    Steps();
    Steps& Then(int delayMs, std::function<void()> step);
    // Waits (up to `timeoutMs`) until `ready` holds, then runs `step`; a
    // wait in vain fails the scenario.
    Steps& ThenWhen(std::function<bool()> ready, std::function<void()> step, int timeoutMs = 10000);
    void Start();

private:
    void Schedule();
    void Poll(std::function<bool()> ready, std::function<void()> step, wxLongLong deadline);
    void RunNext();

    std::deque<std::pair<int, std::function<void()>>> m_steps;
    wxTimer m_timer{this};
};

// The window as the user sees it: fields and labels top to bottom.
struct Window {
    VelInfoFrame* frame = nullptr;
    std::vector<wxTextCtrl*> fields;
    std::vector<wxStaticText*> labels;
};
Window Inspect();

// The search for the game has ended and the folder field shows its answer
// (or what the user typed).
bool FolderShown();

// The scenario's last step has run.
void Done();

// Clicks into a field, so that simulated keys reach the window.
void ClickInto(wxWindow* window);
void PressKey(int key);
// What the menu item with `id` sends.
void SendCommand(int id);
// A value the parent test passed in the environment, as text.
wxString EnvText(const char* name);

// Every modal message box is answered with OK at once and noted here.
struct Message {
    wxString caption, text;
    long style;
    wxWindow* parent;
};
const std::vector<Message>& Messages();
void ClearMessages();
// While held, a message box stays open (its modal loop running) until
// released; a box then open closes.
void SetMessageHold(bool hold);
// The shared message box: caption, one OK button, no icon, the window as parent.
void CheckMessageBox(const Message& m);
// The same, and its text.
void CheckMessage(const Message& m, const wxString& text);

using Scenario = std::function<void(Steps&)>;

// Scenarios by name: each is written beside the test that runs it
// (WINDOW_SCENARIO), and registered for the child process to find.
bool RegisterScenario(const char* name, Scenario scenario);
const Scenario* FindScenario(const std::string& name);

}  // namespace velinfo::gui

// Defines `function` as the scenario `name`, run in the child process.
#define WINDOW_SCENARIO(name, function) \
    void function(::velinfo::gui::Steps& steps); \
    [[maybe_unused]] const bool function##Registered = ::velinfo::gui::RegisterScenario(name, function); \
    void function(::velinfo::gui::Steps& steps)

// Runs the named scenario in this process against the real window, inside
// its own event loop. Returns the process's exit status.
int RunScenario(const char* name, int argc, char** argv);
