#include "game/launchers/lutris_files.h"

#include <cstring>
#include <memory>

#include <sqlite3.h>
#include <yaml-cpp/yaml.h>

#include "game/launchers/launcher.h"

namespace velinfo::launchers {

std::optional<std::filesystem::path> LutrisPrefix(const std::string& yml, const std::filesystem::path& home)
{
    // yaml-cpp reports a malformed file by throwing; here that only means
    // the file names no prefix.
    try {
        const YAML::Node prefix = YAML::Load(yml)["game"]["prefix"];
        if (!prefix || !prefix.IsScalar())
            return std::nullopt;
        return FolderNamed(prefix.Scalar(), home);
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string Column(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

std::vector<LutrisGame> LutrisWineGames(const std::string& database)
{
    std::vector<LutrisGame> games;
    if (database.empty())
        return games;
    // A private copy in memory: nothing touches the file Lutris uses, its
    // locks or its journal.
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (opened != SQLITE_OK)
        return games;
    const auto size = static_cast<sqlite3_int64>(database.size());
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size)));
    if (!copy)
        return games;
    std::memcpy(copy, database.data(), database.size());
    if (sqlite3_deserialize(db.get(), "main", copy, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return games;

    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT slug, name, directory, configpath FROM games WHERE runner = 'wine'", -1,
                           &rawStatement, nullptr) != SQLITE_OK)
        return games;
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(rawStatement);
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW)
        games.push_back({Column(statement.get(), 0), Column(statement.get(), 1), Column(statement.get(), 2),
                         Column(statement.get(), 3)});
    // A database that breaks off midway is as good as none.
    if (step != SQLITE_DONE)
        games.clear();
    return games;
}

}  // namespace velinfo::launchers
