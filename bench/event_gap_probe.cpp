// The real program, refreshed while a 2 ms timer runs: prints the longest
// gap (ms) between two handled timer events from a command until what it
// started has ended: each address lookup, for a normal reply on loopback
// and for one whose service stalls for 2 s; each server check whose server
// never answers (its three tries); and, where VELINFO_BENCH_SLOW_KEY names
// a folder on a slow share, the key's read there. One line per kind, one
// figure per command.
// Usage: event_gap_probe RUNS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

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
        m_answer.Register();  // before the start-up refresh's box, if it has one
        if (!VelInfoApp::OnInit())
            return false;
        m_tick.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        // After the start-up refresh has had its turn.
        CallAfter([this] { m_start.StartOnce(500); });
        m_start.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Measure(); });
        return true;
    }

private:
    wxTextCtrl* Field(int row)
    {
        int seen = 0;
        for (wxWindow* child : GetTopWindow()->GetChildren())
            if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && seen++ == row)
                return field;
        return nullptr;
    }

    // Sends the command `id`, then measures until `ended` holds; then `next`.
    void Measure(int id, std::function<bool()> ended, std::function<void(double)> next)
    {
        m_longest = {};
        m_last = Clock::now();  // the command's start counts as the first event
        m_measuring = true;
        m_ended = std::move(ended);
        m_next = std::move(next);
        wxCommandEvent command(wxEVT_MENU, id);
        GetTopWindow()->GetEventHandler()->ProcessEvent(command);
    }

    void Tick()
    {
        const Clock::time_point now = Clock::now();
        if (!m_measuring)
            return;
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        if (m_ended && m_ended()) {
            m_measuring = false;
            m_ended = nullptr;
            auto next = std::move(m_next);
            next(std::chrono::duration<double, std::milli>(m_longest).count());
        }
    }

    // Runs `count` lookups with `behaviour`, one after another.
    void Lookups(const Behaviour& behaviour, int count, std::string* gaps, std::function<void()> then)
    {
        if (count == 0) {
            then();
            return;
        }
        m_service = std::make_unique<TestService>(behaviour, VELINFO_BENCH_GAP_PORT);
        Field(2)->SetValue("x");  // the lookup's end writes the address
        Measure(ID_REFRESH, [this] { return Field(2)->GetValue() == "203.0.113.7"; },
                [=](double ms) {
                    *gaps += " " + std::to_string(ms);
                    m_service.reset();
                    Lookups(behaviour, count - 1, gaps, then);
                });
    }

    void Checks(int count, std::function<void()> then)
    {
        if (count == 0) {
            then();
            return;
        }
        m_boxes = 0;
        Measure(ID_CHECK_SERVER, [this] { return m_boxes > 0; }, [=](double ms) {
            m_check += " " + std::to_string(ms);
            Checks(count - 1, then);
        });
    }

    void SlowKey(std::function<void()> then)
    {
        const wxString folder = wxGetenv("VELINFO_BENCH_SLOW_KEY");
        if (folder.empty()) {
            then();
            return;
        }
        Field(0)->SetValue(folder);
        Field(1)->SetValue("");
        m_service = std::make_unique<TestService>(Behaviour{kReply}, VELINFO_BENCH_GAP_PORT);
        Field(2)->SetValue("x");
        // The key comes after the share's wait; the refresh ends with the address.
        Measure(ID_REFRESH, [this] { return !Field(1)->IsEmpty() && Field(2)->GetValue() == "203.0.113.7"; },
                [=](double ms) {
                    m_slowKey = " " + std::to_string(ms);
                    then();
                });
    }

    void Measure()
    {
        // A refresh asked for while the search runs would wait for it.
        if (Field(0)->GetValue() == velinfo::text::kSearching) {
            m_start.StartOnce(100);
            return;
        }
        m_server = std::make_unique<SilentServer>(VELINFO_BENCH_GAME_PORT);
        m_tick.Start(2);
        Lookups(Behaviour{kReply}, m_runs, &m_normal, [this] {
            Lookups(Behaviour{"", 2000, kReply}, m_runs, &m_stalled, [this] {
                Checks(std::min(m_runs, 3), [this] {
                    SlowKey([this] {
                        std::printf("normal%s\nstalled%s\ncheck%s\nslowkey%s\n", m_normal.c_str(), m_stalled.c_str(),
                                    m_check.c_str(), m_slowKey.c_str());
                        std::fflush(stdout);
                        std::_Exit(0);
                    });
                });
            });
        });
    }

    // The check's message box is answered at once, and counted.
    class AnswerEveryBox : public wxModalDialogHook {
    public:
        explicit AnswerEveryBox(int& boxes) : m_boxes(boxes) {}

    protected:
        int Enter(wxDialog*) override
        {
            ++m_boxes;
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}

    private:
        int& m_boxes;
    };

    int m_boxes = 0;
    AnswerEveryBox m_answer{m_boxes};
    std::unique_ptr<TestService> m_service;
    std::unique_ptr<SilentServer> m_server;
    std::function<bool()> m_ended;
    std::function<void(double)> m_next;
    std::string m_normal, m_stalled, m_check, m_slowKey;
    int m_runs = 3;
    wxTimer m_tick, m_start;
    bool m_measuring = false;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};

wxIMPLEMENT_APP(GapApp);
