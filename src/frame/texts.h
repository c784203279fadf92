#pragma once

#include <wx/string.h>

// Every text the user sees, spelled as the window shows it. Wide literals,
// because wxGTK keeps the process in the C locale, where narrow literals
// with Czech letters would come out empty.
namespace velinfo::text {

inline constexpr const wchar_t* kTitle = L"Velmoran 2 info";
inline constexpr const wchar_t* kCaption = L"Velmoran 2";
inline constexpr const wchar_t* kMenu = L"&Velmoran 2";
inline constexpr const wchar_t* kRefreshItem = L"&Aktualizovat\tF5";
inline constexpr const wchar_t* kCopyItem = L"K&opírovat klíč a adresu\tCtrl+Shift+C";
inline constexpr const wchar_t* kServerItem = L"Ověřit &server\tF6";
inline constexpr const wchar_t* kAboutItem = L"&Help";
inline constexpr const wchar_t* kQuitItem = L"&Konec\tESC";

inline constexpr const wchar_t* kPathLabel = L"Cesta k NWN";
inline constexpr const wchar_t* kKeyLabel = L"Veřejný CD klíč";
inline constexpr const wchar_t* kAddressLabel = L"IP adresa";

// The folder field while the game is still being looked for.
inline constexpr const wchar_t* kSearching = L"Hledám NWN…";

// The two lines the copy item puts on the clipboard, before each field's text.
inline constexpr const wchar_t* kCopiedKey = L"Veřejný CD klíč: ";
inline constexpr const wchar_t* kCopiedAddress = L"IP adresa: ";
// The copy item while the key or the address is still on its way, and
// when there is neither to copy.
inline constexpr const wchar_t* kCopyNotYet =
    L"Veřejný CD klíč a\u00a0IP adresa se ještě zjišťují. Až je program zobrazí, zkopírujte je znovu.";
inline constexpr const wchar_t* kCopyNothing =
    L"Není co kopírovat: program nezná veřejný CD klíč ani IP adresu. Načtěte je klávesou F5.";
// In place of a reply that is no IP address: the field shows it, the admins
// are not sent it.
inline constexpr const wchar_t* kCopiedNotAnAddress = L"služba odpověděla něčím, co není IP adresa";

// "Velmoran 2 info by Velmoran <...>", with the contact address this
// program was built with (VELINFO_CONTACT).
wxString About();
inline constexpr const wchar_t* kNwnNotFound = L"NWN nenalezeno";

// What the server check found; %s is the server as "host:port".
// A name whose address differs from its text names the address that
// answered: "%s (%s)".
inline constexpr const wchar_t* kServerWhereAddress = L"%s (%s)";
inline constexpr const wchar_t* kServerAnswered = L"Herní server %s odpovídá.\n\n";
// Where the server sent its name (the extended reply may come alone).
inline constexpr const wchar_t* kServerName = L"Název: %s\n";
inline constexpr const wchar_t* kServerRoundTrip = L"Odezva: %lld ms";
inline constexpr const wchar_t* kServerPlayers = L"\nHráči: %u/%u";
inline constexpr const wchar_t* kServerModule = L"\nModul: %s";
inline constexpr const wchar_t* kServerVersion = L"\nVerze: %s";
// The game's build number, as servers send it (8109 is the game's 1.69).
inline constexpr const wchar_t* kServerBuild = L"\nVerze: build %s";
inline constexpr const wchar_t* kServerNoAnswer = L"Herní server %s neodpověděl ani na třetí dotaz hry (protokol UDP).";
// What the check's own request to the address service saw, beside the game's.
inline constexpr const wchar_t* kServerNoAnswerWebAnswered =
    L"\n\nWebová služba Velmoran 2 odpověděla, takže internet funguje. Buď herní server neběží, "
    L"nebo vaše síť hru nepropouští. Zkuste restartovat router nebo se připojit z\u00a0jiné sítě "
    L"(třeba z\u00a0mobilních dat). Když server neodpoví ani tam, dejte vědět správcům.";
inline constexpr const wchar_t* kServerNoAnswerWebSilent =
    L"\n\nNeodpověděla ani webová služba Velmoran 2. Buď nefunguje vaše připojení k\u00a0internetu, "
    L"nebo je mimo provoz celý server Velmoran 2. Otevřete v\u00a0prohlížeči libovolnou stránku: když "
    L"se otevře, dejte vědět správcům; když ne, zkontrolujte připojení a\u00a0zkuste to znovu.";
// The server's version is the other edition's than the key the window
// shows (8109 is 1.69; a later build the Enhanced Edition): the server sees
// the key of the edition it plays. %s is the version as the server sent it.
inline constexpr const wchar_t* kServerPlaysEnhanced =
    L"\n\nServer hlásí verzi %s, tedy Enhanced Edition, ale klíč v\u00a0okně je z\u00a0původní hry (1.69). "
    L"Server uvidí klíč Enhanced Edition: když ji máte, vložte do pole Cesta k\u00a0NWN její složku "
    L"(se souborem cdkey.ini) a\u00a0stiskněte F5.";
inline constexpr const wchar_t* kServerPlaysOriginal =
    L"\n\nServer hlásí verzi %s, tedy původní hru (1.69), ale klíč v\u00a0okně je z\u00a0Enhanced Edition. "
    L"Server uvidí klíč původní hry: když ji máte, vložte do pole Cesta k\u00a0NWN její složku "
    L"(se souborem nwncdkey.ini) a\u00a0stiskněte F5.";
// After an answer: the one next step when joining still fails.
inline constexpr const wchar_t* kServerAnsweredNext =
    L"\n\nKdyž se přesto do hry nepřipojíte, dejte vědět správcům a\u00a0pošlete jim text této hlášky.";
// Only refusals came: the port turned the game away. Any firewall on the
// way sends them too, so no more is claimed than that.
inline constexpr const wchar_t* kServerUnreachable =
    L"Dotazy hry na port %u serveru %s byly odmítnuty. Buď na serveru herní server neběží (třeba "
    L"se právě restartuje), nebo dotazy zastavil firewall, třeba i\u00a0ve vaší síti. Zkuste to za pár minut znovu, "
    L"případně z\u00a0jiné sítě (třeba z\u00a0mobilních dat); když to nepomůže, dejte vědět správcům.";
// The name servers answered: no such name, or no IPv4 address (the game
// speaks IPv4 only). Most often the admins' DNS, but a filtering DNS or
// router on the player's side says the same: no more is claimed.
inline constexpr const wchar_t* kServerNotResolved =
    L"Server s\u00a0názvem %s se nepodařilo najít, nebo nemá adresu IPv4, kterou hra potřebuje. "
    L"Chyba bývá v\u00a0nastavení u\u00a0správců serveru: dejte jim vědět.";
// No name server answered: the player's connection or DNS.
inline constexpr const wchar_t* kServerDnsSilent =
    L"Adresu herního serveru %s se nepodařilo zjistit: neodpověděl žádný server DNS. Nejspíš "
    L"nefunguje vaše připojení k\u00a0internetu. Zkontrolujte ho a\u00a0zkuste to znovu.";
inline constexpr const wchar_t* kServerNotSet =
    L"Tato verze programu nemá nastavený herní server, a\u00a0tak se nemá koho zeptat. Stáhněte si "
    L"program od správců serveru Velmoran 2.";
inline constexpr const wchar_t* kServerFailed =
    L"Dotaz na herní server se nepodařilo odeslat. Zkontrolujte připojení k\u00a0internetu.";
inline constexpr const wchar_t* kLocationNotFound = L"not found";

}  // namespace velinfo::text
