#include <wx/textctrl.h>

#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "net/game_server.h"

namespace {

using velinfo::GameServerAnswer;
namespace text = velinfo::text;

wxString AnswerText(const GameServerAnswer& answer, const velinfo::GameServerAddress& server, bool webAnswered)
{
    wxString where = wxString::Format("%s:%u", server.host, unsigned(server.port));
    switch (answer.kind) {
    case GameServerAnswer::Kind::Answered: {
        if (!answer.address.empty() && answer.address != server.host)
            where = wxString::Format(text::kServerWhereAddress, where, answer.address);
        wxString message = wxString::Format(text::kServerAnswered, where);
        if (!answer.name.empty())
            message += wxString::Format(text::kServerName, answer.name);
        message += wxString::Format(text::kServerRoundTrip, static_cast<long long>(answer.roundTrip.count()));
        if (answer.info) {
            message += wxString::Format(text::kServerPlayers, answer.info->players, answer.info->maxPlayers);
            if (!answer.info->module.empty())
                message += wxString::Format(text::kServerModule, answer.info->module);
            if (!answer.info->version.empty())
                message += wxString::Format(answer.info->versionIsBuild ? text::kServerBuild : text::kServerVersion,
                                            answer.info->version);
        }
        return message;
    }
    case GameServerAnswer::Kind::NoAnswer:
        return wxString::Format(text::kServerNoAnswer, where, unsigned(server.port)) +
               (webAnswered ? text::kServerNoAnswerWebAnswered : text::kServerNoAnswerWebSilent);
    case GameServerAnswer::Kind::Unreachable:
        return wxString::Format(text::kServerUnreachable, unsigned(server.port), server.host);
    case GameServerAnswer::Kind::NotResolved:
        return wxString::Format(text::kServerNotResolved, server.host);
    case GameServerAnswer::Kind::NotSet:
        return text::kServerNotSet;
    case GameServerAnswer::Kind::Failed:
    case GameServerAnswer::Kind::Abandoned:
        break;
    }
    return text::kServerFailed;
}

}  // namespace

// The check waits for the server between short slices in which the window
// handles its events; Esc ends it at once. What came back is said in the
// shared message box. The address field tells whether the web answered.
void VelInfoFrame::CheckGameServer()
{
    wxWeakRef<VelInfoFrame> self(this);
    velinfo::GameServerCheckOptions options;
    options.keepAlive = [&self] { return KeepWindowAlive(self); };

    m_checkRunning = true;
    const char* setting = velinfo::GameServerSetting();
    const GameServerAnswer answer = velinfo::CheckGameServer(setting, options);
    if (!self)
        return;  // destroyed by a close that could not wait
    m_checkRunning = false;
    if (m_closeRequested) {
        Close();
        return;
    }
    const velinfo::GameServerAddress server = velinfo::ParseGameServer(setting).value_or(velinfo::GameServerAddress{});
    ShowMessage(AnswerText(answer, server, !m_addressCtrl->GetValue().empty()));
    if (m_refreshAfterCheck) {
        m_refreshAfterCheck = false;
        RunRefreshSequence();
    }
}
