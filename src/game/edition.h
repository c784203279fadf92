#pragma once

#include <optional>
#include <string_view>

// The game's two editions, which keep their keys apart: the original game
// (1.69, nwncdkey.ini) and the Enhanced Edition (cdkey.ini). A server of
// one edition sees the key of that edition.
namespace velinfo {

enum class GameEdition { Original, Enhanced };

// The edition a build's setting names: "1.69" or "ee"; nothing for an
// empty or any other setting.
std::optional<GameEdition> EditionNamed(std::string_view setting);

// The edition a server of this build number plays: 8109 is the original
// game's last build (1.69), every later one the Enhanced Edition's.
GameEdition EditionOfServerBuild(unsigned long build);

// Built in, chosen when the program is built (VELINFO_GAME_EDITION): the
// edition the admins' game server plays.
const char* GameEditionSetting();

}  // namespace velinfo
