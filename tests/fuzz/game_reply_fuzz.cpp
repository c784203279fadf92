// Any datagram as the game server's reply to either query: a reply or
// none, never a crash; and no text it gives keeps a character that could
// forge a line of the box (a control, a bidi format or a line separator).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <wx/string.h>

#include "net/game_server.h"

namespace {

void CheckShown(const wxString& text)
{
    if (text.length() > velinfo::kMaxServerText)
        std::abort();
    for (wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 || code == 0x2029 ||
            (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
            (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    if (auto name = velinfo::ParseNameReply(datagram))
        CheckShown(*name);
    if (auto info = velinfo::ParseInfoReply(datagram)) {
        CheckShown(info->module);
        CheckShown(info->version);
        velinfo::ServerBuild(*info);
    }
    return 0;
}
