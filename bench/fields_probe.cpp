// The real program, plus a watch that prints the milliseconds from exec (the
// launcher's clock in VELINFO_BENCH_T0_NS) until both the key and the address
// fields are filled, and then ends the process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/VelInfoApp.h"
#include "frame/VelInfoFrame.h"

static double MsSinceLaunch()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* t0 = std::getenv("VELINFO_BENCH_T0_NS");
    const double launched = t0 ? std::atof(t0) : 0;
    return (now.tv_sec * 1e9 + now.tv_nsec - launched) / 1e6;
}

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
