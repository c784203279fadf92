// The real program, plus a watch that prints the milliseconds from exec (the
// launcher's clock in VELINFO_BENCH_T0_NS) until both the key and the address
// fields are filled, and then ends the process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <wx/textctrl.h>
#include <wx/timer.h>

#include "launch_clock.h"

#include "app/VelInfoApp.h"
#include "frame/VelInfoFrame.h"

// Outside an anonymous namespace: the entry macro declares wxGetApp for it.
class ProbeApp : public VelInfoApp {
public:
    bool OnInit() override
    {
        if (!VelInfoApp::OnInit())
            return false;
        m_watch.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Check(); });
        m_watch.Start(1);
        return true;
    }

private:
    void Check()
    {
        wxWindow* frame = GetTopWindow();
        int filled = 0, fields = 0;
        for (wxWindow* child : frame->GetChildren())
            if (auto* field = dynamic_cast<wxTextCtrl*>(child))
                filled += (++fields > 1 && !field->GetValue().empty());
        if (filled == 2) {
            std::printf("%.2f\n", MsSinceLaunch());
            std::fflush(stdout);
            std::_Exit(0);
        }
    }
    wxTimer m_watch;
};

wxIMPLEMENT_APP(ProbeApp);
