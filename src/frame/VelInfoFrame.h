#pragma once

#include <memory>

#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

namespace velinfo {
class GameLocationSearch;
}

class wxTextCtrl;
class wxTimerEvent;
class wxStaticText;
class wxCloseEvent;

enum {
    ID_REFRESH = 100,
    ID_ABOUT = 101,
    ID_QUIT = 102,
    ID_STARTUP_TIMER = 103,
    ID_COPY = 104,
    ID_CHECK_SERVER = 105,
    ID_SEARCH_TIMER = 106,
};

// The program's only window: three labelled fields, one menu.
class VelInfoFrame : public wxFrame {
public:
    VelInfoFrame();
    ~VelInfoFrame() override;

private:
    void OnRefresh(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnCheckServer(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSearchTimer(wxTimerEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    void RunRefreshSequence();
    // Hands the window's pending events to the event loop while a network
    // wait runs; false once the window is gone or asked to close.
    static bool KeepWindowAlive(const wxWeakRef<VelInfoFrame>& self);
    void ShowMessage(const wxString& text);
    void ArrangeControls(wxStaticText* const labels[3]);

    // The three readers, one source file each under info/. The game's
    // folder is looked for beside the window: ReadGameLocation starts the
    // search and gives the field's text meanwhile, ShowGameLocation puts
    // the answer in when the search has ended.
    wxString ReadGameLocation();
    void ShowGameLocation();
    void ReadPublicCdKey();
    void FetchPublicAddress();
    // Asks the game server whether it answers, and says what came back.
    void CheckGameServer();

    wxTextCtrl* m_pathCtrl = nullptr;
    wxTextCtrl* m_keyCtrl = nullptr;
    wxTextCtrl* m_addressCtrl = nullptr;

    // The search for the game's folder, and the timer that asks whether it
    // has ended; a refresh asked for meanwhile runs when it has.
    std::unique_ptr<velinfo::GameLocationSearch> m_search;
    wxTimer m_searchTimer{this, ID_SEARCH_TIMER};
    bool m_refreshAfterSearch = false;

    // An address lookup or a server check is under way; a close asked for
    // meanwhile waits until it has ended.
    bool m_lookupRunning = false;
    bool m_checkRunning = false;
    // A refresh asked for during a server check runs once the check is done.
    bool m_refreshAfterCheck = false;
    bool m_closeRequested = false;

    wxDECLARE_EVENT_TABLE();
};
