// The real program, refreshed while a 2 ms timer runs: prints the longest
// gap (ms) between two handled timer events during each address lookup,
// for a normal reply on loopback and for one whose service stalls for 2 s,
// and during each server check whose server never answers (its three
// tries): one line per kind, one figure per lookup or check.
// Usage: event_gap_probe RUNS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/VelInfoApp.h"
#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "support/test_service.h"

namespace {

using Clock = std::chrono::steady_clock;
using velinfo::testing::Behaviour;
using velinfo::testing::HttpReply;
using velinfo::testing::TestService;

const std::string kReply = HttpReply("HTTP/1.0 200 OK", "Content-Type: text/plain\r\n", "203.0.113.7");

// The check's message box is answered at once: it is not what is measured.
class AnswerEveryBox : public wxModalDialogHook {
protected:
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
};

// A game server that reads every query and answers none.
class SilentServer {
public:
    explicit SilentServer(int port)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~SilentServer() { close(m_fd); }

private:
    int m_fd = -1;
};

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

    // The longest gap while the command `id` runs (it returns when done).
    double LongestDuring(int id)
    {
        m_longest = {};
        m_last = Clock::now();  // the command's start counts as the first event
        m_measuring = true;
        wxCommandEvent command(wxEVT_MENU, id);
        GetTopWindow()->GetEventHandler()->ProcessEvent(command);
        m_measuring = false;
        m_longest = std::max(m_longest, Clock::now() - m_last);
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

    std::string Longest(const Behaviour& behaviour)
    {
        std::string gaps;
        for (int run = 0; run < m_runs; ++run) {
            TestService service(behaviour, VELINFO_BENCH_GAP_PORT);
            gaps += " " + std::to_string(LongestDuring(ID_REFRESH));
        }
        return gaps;
    }

    std::string LongestChecks()
    {
        AnswerEveryBox answer;
        answer.Register();
        SilentServer server(VELINFO_BENCH_GAME_PORT);
        std::string gaps;
        for (int run = 0; run < std::min(m_runs, 3); ++run)
            gaps += " " + std::to_string(LongestDuring(ID_CHECK_SERVER));
        answer.Unregister();
        return gaps;
    }

    void Measure()
    {
        // A refresh asked for while the search runs would wait for it.
        for (wxWindow* child : GetTopWindow()->GetChildren())
            if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && field->GetValue() == velinfo::text::kSearching) {
                m_start.StartOnce(100);
                return;
            }
        m_tick.Start(2);
        const std::string normal = Longest(Behaviour{kReply});
        const std::string stalled = Longest(Behaviour{"", 2000, kReply});
        const std::string check = LongestChecks();
        std::printf("normal%s\nstalled%s\ncheck%s\n", normal.c_str(), stalled.c_str(), check.c_str());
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
