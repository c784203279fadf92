#pragma once

#include <deque>
#include <optional>
#include <functional>

#include <wx/frame.h>

#include "frame/activity.h"
#include "frame/worker.h"
#include "game/edition.h"

class wxTextCtrl;
class wxTimerEvent;
class wxStaticText;

enum {
    ID_REFRESH = 100,
    ID_ABOUT = 101,
    ID_QUIT = 102,
    ID_STARTUP_TIMER = 103,
    ID_COPY = 104,
    ID_CHECK_SERVER = 105,
};

// The program's only window: three labelled fields, one menu. Whatever
// waits on storage or a peer runs on a worker (m_workers) and comes back
// as one event; only the window's own thread touches the widgets.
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
    void OnCharHook(wxKeyEvent& event);

    void RunRefreshSequence();
    // Starts what the activity says is due now.
    void Begin(const velinfo::Activity::Start& start);
    // The shared message box; `then` runs once it is dismissed. A box
    // asked for while another is open comes after it.
    void ShowMessage(const wxString& text, std::function<void()> then = {});
    void ArrangeControls(wxStaticText* const labels[3], bool rescaled = false);
    // The folder field holds a folder the player typed, not the search's
    // word that it is still looking.
    bool FolderTyped() const;

    // The three readers, one source file each under info/. The game's
    // folder is looked for beside the window: ReadGameLocation starts the
    // search and gives the field's text meanwhile, ShowGameLocation puts
    // the answer in when the search has ended.
    wxString ReadGameLocation();
    void ShowGameLocation(const wxString& found);
    void ReadPublicCdKey();
    void FetchPublicAddress();
    // Asks the game server whether it answers, and says what came back.
    void CheckGameServer();

    wxTextCtrl* m_pathCtrl = nullptr;
    wxTextCtrl* m_keyCtrl = nullptr;
    wxTextCtrl* m_addressCtrl = nullptr;
    // The edition of the key the key field shows (its key file's).
    std::optional<velinfo::GameEdition> m_keyEdition;

    velinfo::Workers m_workers{*this};
    velinfo::Activity m_activity{true};

    struct Box {
        wxString text;
        std::function<void()> then;
    };
    std::deque<Box> m_boxes;

    wxDECLARE_EVENT_TABLE();
};
