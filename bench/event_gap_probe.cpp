// The real program, refreshed while a 2 ms timer runs: prints the longest
// gap (ms) between two handled timer events during the address lookup, for
// a normal reply on loopback and for one whose service stalls for 2 s.
// Usage: event_gap_probe RUNS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <wx/timer.h>

#include "app/VelInfoApp.h"
#include "frame/VelInfoFrame.h"
#include "support/test_service.h"

namespace {

using Clock = std::chrono::steady_clock;
using velinfo::testing::Behaviour;
using velinfo::testing::HttpReply;
using velinfo::testing::TestService;

const std::string kReply = HttpReply("HTTP/1.0 200 OK", "Content-Type: text/plain\r\n", "203.0.113.7");

}  // namespace

// Outside an anonymous namespace: the entry macro declares wxGetApp for it.
class GapApp : public VelInfoApp {
public:
    bool OnInit() override
    {
        m_runs = std::max(1, std::atoi(argv.GetArguments().size() > 1 ? argv[1].utf8_str().data() : "3"));
        if (!VelInfoApp::OnInit())
            return false;
        m_tick.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        // After the start-up refresh has had its turn.
        CallAfter([this] { m_start.StartOnce(500); });
        m_start.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Measure(); });
        return true;
    }

private:
    void Tick()
    {
        const Clock::time_point now = Clock::now();
        if (m_measuring)
            m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    double Longest(const Behaviour& behaviour)
    {
        double worst = 0;
        for (int run = 0; run < m_runs; ++run) {
            TestService service(behaviour, VELINFO_BENCH_GAP_PORT);
            m_longest = {};
            m_last = Clock::now();  // the refresh's start counts as the first event
            m_measuring = true;
            wxCommandEvent refresh(wxEVT_MENU, ID_REFRESH);
            GetTopWindow()->GetEventHandler()->ProcessEvent(refresh);  // returns when the lookup has ended
            m_measuring = false;
            m_longest = std::max(m_longest, Clock::now() - m_last);
            worst = std::max(worst, std::chrono::duration<double, std::milli>(m_longest).count());
        }
        return worst;
    }

    void Measure()
    {
        m_tick.Start(2);
        const double normal = Longest(Behaviour{kReply});
        const double stalled = Longest(Behaviour{"", 2000, kReply});
        std::printf("%.2f %.2f\n", normal, stalled);
        std::fflush(stdout);
        std::_Exit(0);
    }

    int m_runs = 3;
    wxTimer m_tick, m_start;
    bool m_measuring = false;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};

wxIMPLEMENT_APP(GapApp);
