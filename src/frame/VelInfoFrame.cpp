#include "frame/VelInfoFrame.h"

#include <algorithm>
#include <array>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/event.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textbuf.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "frame/copied_text.h"
#include "frame/layout.h"
#include "frame/texts.h"
#include "platform/labels.h"
#include "platform/look.h"

wxBEGIN_EVENT_TABLE(VelInfoFrame, wxFrame)
    EVT_MENU(ID_REFRESH, VelInfoFrame::OnRefresh)
    EVT_MENU(ID_QUIT, VelInfoFrame::OnQuit)
    EVT_MENU(ID_ABOUT, VelInfoFrame::OnAbout)
    EVT_MENU(ID_COPY, VelInfoFrame::OnCopy)
    EVT_MENU(ID_CHECK_SERVER, VelInfoFrame::OnCheckServer)
    EVT_TIMER(ID_STARTUP_TIMER, VelInfoFrame::OnTimer)
    EVT_CHAR_HOOK(VelInfoFrame::OnCharHook)
wxEND_EVENT_TABLE()

VelInfoFrame::VelInfoFrame()
    : wxFrame(nullptr, wxID_ANY, velinfo::text::kTitle, wxDefaultPosition, wxSize(400, 150),
              wxCAPTION | wxMINIMIZE_BOX | wxCLOSE_BOX)
{
    using namespace velinfo;
    look::Prepare(*this);

    const auto at = [this](int x, int y) { return FromDIP(wxPoint(x, y)); };
    const auto size = [this](int w, int h) { return FromDIP(wxSize(w, h)); };

    m_pathCtrl = new wxTextCtrl(this, wxID_ANY, ReadGameLocation(), at(100, 20), size(290, 20));
    m_keyCtrl = new wxTextCtrl(this, wxID_ANY, wxString(), at(100, 50), size(290, 20), wxTE_READONLY);
    m_addressCtrl =
        new wxTextCtrl(this, wxID_ANY, wxString(), at(100, 80), size(290, 20), wxTE_READONLY);
    wxStaticText* const labels[3] = {
        new wxStaticText(this, wxID_ANY, text::kPathLabel, at(5, 20), size(90, 20)),
        new wxStaticText(this, wxID_ANY, text::kKeyLabel, at(5, 50), size(90, 20)),
        new wxStaticText(this, wxID_ANY, text::kAddressLabel, at(5, 80), size(90, 20)),
    };

    auto* menu = new wxMenu;
    menu->Append(ID_REFRESH, text::kRefreshItem);
    menu->Append(ID_COPY, text::kCopyItem);
    menu->Append(ID_CHECK_SERVER, text::kServerItem);
    menu->Append(ID_ABOUT, text::kAboutItem);
    menu->AppendSeparator();
    menu->Append(ID_QUIT, text::kQuitItem);
    auto* menuBar = new wxMenuBar;
    menuBar->Append(menu, text::kMenu);
    SetMenuBar(menuBar);

    ArrangeControls(labels);
    // Moved to a monitor of another scale (per-monitor DPI on Windows), the
    // toolkit resizes the frame and its fonts; the rows follow here.
    Bind(wxEVT_DPI_CHANGED, [this, labels = std::array<wxStaticText*, 3>{labels[0], labels[1], labels[2]}](
                                wxDPIChangedEvent& event) {
        ArrangeControls(labels.data(), true);
        event.Skip();
    });
    // Created after their fields, the labels are tied to them for screen
    // readers here.
    wxTextCtrl* const fields[3] = {m_pathCtrl, m_keyCtrl, m_addressCtrl};
    for (int i = 0; i < 3; ++i)
        velinfo::labels::TieToField(*labels[i], *fields[i]);
}

// Work still running is left to end on its own: what it would post is
// dropped with m_workers.
VelInfoFrame::~VelInfoFrame() = default;

// Keeps the fixed layout, but lets a row or a label grow where the toolkit's
// font would cut a text, and makes the window just large enough for it.
void VelInfoFrame::ArrangeControls(wxStaticText* const labels[3], bool rescaled)
{
    velinfo::TextMetrics metrics;
    for (int i = 0; i < 3; ++i) {
        const wxSize text = labels[i]->GetTextExtent(labels[i]->GetLabel());
        metrics.widestLabel = std::max(metrics.widestLabel, text.x);
        metrics.labelHeight = std::max(metrics.labelHeight, text.y);
    }
    metrics.fieldHeight = velinfo::look::FieldHeight(*m_pathCtrl);
    metrics.centreLabels = velinfo::look::CentreLabels();
    metrics.dipScale = FromDIP(1000) / 1000.0;

    const velinfo::FrameLayout layout = velinfo::ComputeLayout(metrics);
    wxTextCtrl* const fields[3] = {m_pathCtrl, m_keyCtrl, m_addressCtrl};
    for (int i = 0; i < 3; ++i) {
        fields[i]->SetSize(layout.fields[i]);
        labels[i]->SetSize(layout.labels[i]);
    }

    // A new scale keeps the size the system gave the window for it.
    SetSizeHints(wxDefaultSize, wxDefaultSize);  // fixed again below
    if (!rescaled)
        SetSize(FromDIP(wxSize(400, 150)));
    const wxSize client = GetClientSize();
    if (client.x < layout.minClientSize.x || client.y < layout.minClientSize.y)
        SetClientSize(std::max(client.x, layout.minClientSize.x), std::max(client.y, layout.minClientSize.y));
    SetSizeHints(GetSize(), GetSize());
}

void VelInfoFrame::OnRefresh(wxCommandEvent&) { RunRefreshSequence(); }

void VelInfoFrame::OnTimer(wxTimerEvent&) { RunRefreshSequence(); }

void VelInfoFrame::RunRefreshSequence() { Begin(m_activity.Refresh(FolderTyped())); }

void VelInfoFrame::Begin(const velinfo::Activity::Start& start)
{
    if (start.readKey)
        ReadPublicCdKey();
    if (start.lookUpAddress)
        FetchPublicAddress();
    if (start.checkServer)
        CheckGameServer();
}

// Sent only when the player asks: nothing goes to the game server unasked.
// A second request while one runs is ignored.
void VelInfoFrame::OnCheckServer(wxCommandEvent&) { Begin(m_activity.CheckServer()); }

void VelInfoFrame::OnQuit(wxCommandEvent&) { Close(false); }

void VelInfoFrame::OnAbout(wxCommandEvent&) { ShowMessage(velinfo::text::About()); }

// What the server's admins ask for, in one go. The folder stays out: it
// often holds the player's user name. Nothing is copied while a value is
// still on its way, nor when there is none: the admins would get lines
// with nothing after them.
void VelInfoFrame::OnCopy(wxCommandEvent&)
{
    namespace text = velinfo::text;
    // A refresh under way, or its key waiting for the search; a search
    // held on a dead share alone does not stop a copy of a typed folder's
    // key.
    if (m_activity.Refreshing()) {
        ShowMessage(text::kCopyNotYet);
        return;
    }
    if (m_keyCtrl->IsEmpty() && m_addressCtrl->IsEmpty()) {
        ShowMessage(text::kCopyNothing);
        return;
    }
    const wxString copied =
        velinfo::CopiedText(m_keyCtrl->GetValue(), m_addressCtrl->GetValue(), wxTextBuffer::GetEOL());
    wxClipboardLocker clipboard;
    if (!clipboard)
        return;
    wxTheClipboard->SetData(new wxTextDataObject(copied));
    // Hands the text to the desktop's clipboard keeper, where there is one,
    // so that it stays after velinfo closes.
    wxTheClipboard->Flush();
}

void VelInfoFrame::ShowMessage(const wxString& text, std::function<void()> then)
{
    m_boxes.push_back({text, std::move(then)});
    if (m_boxes.size() > 1)
        return;  // the box open now shows it next
    while (!m_boxes.empty()) {
        {
            // Without wxICON_NONE the toolkit would add an information icon of its own.
            wxMessageDialog dialog(this, m_boxes.front().text, velinfo::text::kCaption, wxOK | wxICON_NONE);
            dialog.ShowModal();
        }
        const std::function<void()> next = std::move(m_boxes.front().then);
        m_boxes.pop_front();
        if (next)
            next();
    }
}

// The window has no tab traversal: Tab leaves the focus where it is.
void VelInfoFrame::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_TAB)
        return;
    event.Skip();
}
