// The real program, plus a watch that prints, once the search's answer is
// in the folder field, the milliseconds from exec (the launcher's clock in
// VELINFO_BENCH_T0_NS), whether a refresh would read a key there ("key" or
// "nokey"), and the folder; then ends the process. The bench's check that
// a home's search found what it holds, in the same run as its timings.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <wx/textctrl.h>
#include <wx/timer.h>

#include "launch_clock.h"

#include "app/VelInfoApp.h"
#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "game/cd_key.h"

// Outside an anonymous namespace: the entry macro declares wxGetApp for it.
class FolderProbeApp : public VelInfoApp {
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
        for (wxWindow* child : GetTopWindow()->GetChildren())
            if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
                const wxString folder = field->GetValue();
                if (folder == velinfo::text::kSearching)
                    return;
                const bool key = velinfo::ReadPublicKey(folder).has_value();
                std::printf("%.2f %s %s\n", MsSinceLaunch(), key ? "key" : "nokey", folder.utf8_string().c_str());
                std::fflush(stdout);
                std::_Exit(0);
            }
    }
    wxTimer m_watch;
};

wxIMPLEMENT_APP(FolderProbeApp);
