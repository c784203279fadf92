#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/launchers/budget.h"

// Lutris' own files, as plain functions over their bytes.
namespace velinfo::launchers {

// The prefix a game's .yml names under game: prefix:, "~/" turned into
// `home`; nothing for a file that is malformed or names no absolute folder.
std::optional<std::filesystem::path> LutrisPrefix(const std::string& yml, const std::filesystem::path& home);

// A game of Lutris' database (pga.db) that runs under Wine.
struct LutrisGame {
    std::string slug;
    std::string name;
    std::string directory;   // for a game Lutris installed itself: its prefix
    std::string configPath;  // its .yml's name without the extension
};

// The Wine games of a pga.db given as its bytes; none when they are not an
// SQLite database with Lutris' games table. The bytes are only read: the
// database a running Lutris uses is never opened, locked or written. Its
// steps, and the time they take, are counted in the search's `budget`;
// a database that runs out of it gives none.
std::vector<LutrisGame> LutrisWineGames(const std::string& database, SearchBudget& budget);

}  // namespace velinfo::launchers
