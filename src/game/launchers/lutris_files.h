#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/launchers/budget.h"

// Lutris' own files, as plain functions over their bytes.
namespace velinfo::launchers {

// What a game's .yml records under game: (Lutris' own keys): its prefix,
// its program (exe) and the folder it starts in (working_dir), each "~/"
// turned into `home`; what is missing, not text, or not an absolute path is
// left empty, and a malformed file records nothing.
struct LutrisGameFile {
    std::optional<std::filesystem::path> prefix;
    std::optional<std::filesystem::path> exe;
    std::optional<std::filesystem::path> workingDir;
};
LutrisGameFile ReadLutrisGameFile(const std::string& yml, const std::filesystem::path& home);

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
