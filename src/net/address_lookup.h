#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <wx/string.h>

namespace velinfo {

// The longest a whole lookup may take, however the service sends its reply:
// one that drips a byte now and then must end too.
inline constexpr std::chrono::milliseconds kLookupDeadline{60000};

struct AddressLookupOptions {
    // Bounds on the connection (name lookup included), on each wait for
    // data, and on the whole lookup.
    std::chrono::milliseconds connectTimeout{60000};
    std::chrono::milliseconds dataTimeout{60000};
    std::chrono::milliseconds deadline{kLookupDeadline};
    // Called once, when the reply's headers are in or the request has failed.
    std::function<void()> onHeaders;
    // Called between short waits while the lookup runs; false abandons it.
    std::function<bool()> keepAlive;
};

// Asks the address service at `url` (http only) for the caller's public
// address with a plain HTTP/1.0 GET, and returns the text to show: at most
// the first 64 bytes of the body, up to a zero byte, as ReplyText gives it
// (spaces kept, control characters dropped). Nothing when
// the service cannot be reached, fails, declares an empty body, or the
// lookup is abandoned.
std::optional<wxString> LookUpPublicAddress(const std::string& url,
                                            const AddressLookupOptions& options = {});

// The text for at most 64 bytes of a reply body: up to its first zero byte,
// as UTF-8 where it is valid UTF-8, else a Windows-1250 character per byte,
// without controls, format or separator characters (anyone on the plain
// HTTP path writes the reply: a line separator could forge a line of what
// the player copies).
wxString ReplyText(const char* bytes, std::size_t count);

// Whether the text the field shows is an IPv4 or IPv6 address (spaces
// around it aside): only such a reply is passed on as the address.
bool IsAddressReply(const wxString& text);

}  // namespace velinfo
