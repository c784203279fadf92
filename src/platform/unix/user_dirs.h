#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The desktop's own folders, as xdg-user-dirs records them for the player
// in $XDG_CONFIG_HOME/user-dirs.dirs: a Czech desktop keeps its shortcuts
// in ~/Plocha and its documents in ~/Dokumenty.
namespace velinfo::wine {

// The folder `text` (the file's bytes) gives `key` (XDG_DESKTOP_DIR,
// XDG_DOCUMENTS_DIR): "$HOME/..." or an absolute path, the only forms the
// file may hold (xdg-user-dirs, user-dirs.dirs(5)); nothing where the line
// is missing or says anything else. Each line is read as shell words (GLib's
// reader); nothing in it is expanded or run.
std::optional<std::filesystem::path> UserDirIn(std::string_view text, std::string_view key,
                                               const std::filesystem::path& home);

// The same from the player's own file.
std::optional<std::filesystem::path> UserDir(std::string_view key);

}  // namespace velinfo::wine
