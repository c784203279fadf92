#include <wx/textctrl.h>
#include <wx/utils.h>

#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "game/edition.h"
#include "net/game_server.h"
#include "net/service_check.h"
#include "net/service_url.h"

namespace {

using velinfo::GameServerAnswer;
namespace text = velinfo::text;

// The web request beside the game's query: as long as the game's tries.
constexpr int kServiceCheckSeconds = 4;

// Where the server's version names the other edition than the key shown.
wxString EditionHint(const velinfo::ServerInfo& info, std::optional<velinfo::GameEdition> shown)
{
    const std::optional<unsigned long> build = velinfo::ServerBuild(info);
    if (!build || !shown)
        return {};
    const velinfo::GameEdition server = velinfo::EditionOfServerBuild(*build);
    if (server == *shown)
        return {};
    return wxString::Format(server == velinfo::GameEdition::Enhanced ? text::kServerPlaysEnhanced
                                                                     : text::kServerPlaysOriginal,
                            info.version);
}

wxString AnswerText(const GameServerAnswer& answer, const velinfo::GameServerAddress& server, bool webAnswered,
                    std::optional<velinfo::GameEdition> shown)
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
            message += EditionHint(*answer.info, shown);
        }
        return message + text::kServerAnsweredNext;
    }
    case GameServerAnswer::Kind::NoAnswer:
        return wxString::Format(text::kServerNoAnswer, where) +
               (webAnswered ? text::kServerNoAnswerWebAnswered : text::kServerNoAnswerWebSilent);
    case GameServerAnswer::Kind::Unreachable:
        return wxString::Format(text::kServerUnreachable, unsigned(server.port), server.host);
    case GameServerAnswer::Kind::NotResolved:
        return wxString::Format(text::kServerNotResolved, server.host);
    case GameServerAnswer::Kind::DnsSilent:
        return wxString::Format(text::kServerDnsSilent, server.host);
    case GameServerAnswer::Kind::NotSet:
        return text::kServerNotSet;
    case GameServerAnswer::Kind::Failed:
    case GameServerAnswer::Kind::Abandoned:
        break;
    }
    return text::kServerFailed;
}

}  // namespace

// The check runs on a worker. Beside the game's query it asks the address
// service itself, so that what it says of the web is what it saw; that
// answer is waited for only where the game got none. What came back is
// said in the shared message box.
void VelInfoFrame::CheckGameServer()
{
    // The check shows it is under way; the window goes on answering.
    wxBeginBusyCursor();
    // The edition of the key the window shows, from its last read.
    const std::optional<velinfo::GameEdition> shown = m_keyEdition;
    m_workers.Run([shown](const velinfo::GuiPost& post) {
        const char* setting = velinfo::GameServerSetting();
        velinfo::ServiceCheck web(velinfo::ServiceUrl(), kServiceCheckSeconds);
        const GameServerAnswer answer = velinfo::CheckGameServer(setting);
        const bool webAnswered = answer.kind == GameServerAnswer::Kind::NoAnswer && web.Answered();
        const velinfo::GameServerAddress server =
            velinfo::ParseGameServer(setting).value_or(velinfo::GameServerAddress{});
        const wxString message = AnswerText(answer, server, webAnswered, shown);
        post([message](VelInfoFrame& frame) {
            wxEndBusyCursor();
            frame.ShowMessage(message, [&frame] { frame.Begin(frame.m_activity.ServerChecked()); });
        });
    });
}
