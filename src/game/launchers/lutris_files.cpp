#include "game/launchers/lutris_files.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <sqlite3.h>
#include <yaml-cpp/yaml.h>

#include "game/launchers/launcher.h"

namespace velinfo::launchers {

LutrisGameFile ReadLutrisGameFile(const std::string& yml, const std::filesystem::path& home)
{
    if (!ShallowYaml(yml))
        return {};
    // yaml-cpp reports a malformed file by throwing; here that only means
    // the file records nothing. Nothing it throws goes further.
    try {
        const YAML::Node game = YAML::Load(yml)["game"];
        const auto path = [&game, &home](const char* key) -> std::optional<std::filesystem::path> {
            const YAML::Node value = game[key];
            if (!value || !value.IsScalar())
                return std::nullopt;
            return FolderNamed(value.Scalar(), home);
        };
        if (!game || !game.IsMap())
            return {};
        return {path("prefix"), path("exe"), path("working_dir")};
    } catch (...) {
        return {};
    }
}

namespace {

// A database someone else wrote is read with SQLite's own defences for
// such files (defensive mode, no trust in its schema, the search's work
// budget, lower limits), and only its real games table, never a view of
// that name.
constexpr int kProgressEvery = 1000;     // virtual machine steps
constexpr int kMaxValueLength = 1 << 20;  // any string or blob SQLite makes
constexpr std::size_t kMaxText = 4096;    // a column's text we keep
constexpr std::size_t kMaxRows = 10000;
constexpr std::size_t kMaxTotalText = 4u << 20;
// The copy of the database in memory, and what SQLite needs besides.
constexpr sqlite3_int64 kHeapBeyondDatabase = 16 << 20;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// SQLite's heap limit is the process's; velinfo reads one database at a
// time, and puts the limit back after it.
class HeapLimit {
public:
    explicit HeapLimit(sqlite3_int64 limit) : m_before(sqlite3_hard_heap_limit64(limit)) {}
    ~HeapLimit() { sqlite3_hard_heap_limit64(m_before); }
    HeapLimit(const HeapLimit&) = delete;
    HeapLimit& operator=(const HeapLimit&) = delete;

private:
    sqlite3_int64 m_before;
};

int StopWhenSpent(void* budget) { return !static_cast<SearchBudget*>(budget)->CountSteps(kProgressEvery); }

Statement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(raw);
}

// A plain table named games, as Lutris makes it: no view, no virtual
// table, and no generated column, which would run the file's own code on
// every row read (a printf that writes 200 million characters takes the
// library seconds, between two of its steps).
bool HasGamesTable(sqlite3* db)
{
    const Statement check = Prepare(db,
        "SELECT type = 'table' AND sql NOT LIKE 'CREATE VIRTUAL%' AND NOT EXISTS "
        "(SELECT 1 FROM pragma_table_xinfo('games') WHERE hidden IN (2, 3)) "
        "FROM sqlite_schema WHERE name = 'games' COLLATE NOCASE");
    return check && sqlite3_step(check.get()) == SQLITE_ROW && sqlite3_column_int(check.get(), 0) == 1;
}

// A column's text, or nothing when it is longer than any of Lutris' own.
std::optional<std::string> Column(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (!text)
        return std::string();
    if (size < 0 || static_cast<std::size_t>(size) > kMaxText)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

}  // namespace

std::vector<LutrisGame> LutrisWineGames(const std::string& database, SearchBudget& budget)
{
    std::vector<LutrisGame> games;
    if (database.empty())
        return games;
    const HeapLimit heap(static_cast<sqlite3_int64>(database.size()) + kHeapBeyondDatabase);
    // A private copy in memory: nothing touches the file Lutris uses, its
    // locks or its journal.
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (opened != SQLITE_OK)
        return games;
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, kMaxValueLength);
    sqlite3_limit(db.get(), SQLITE_LIMIT_SQL_LENGTH, 64 * 1024);
    sqlite3_limit(db.get(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 64);
    sqlite3_progress_handler(db.get(), kProgressEvery, StopWhenSpent, &budget);

    const auto size = static_cast<sqlite3_int64>(database.size());
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size)));
    if (!copy)
        return games;
    std::memcpy(copy, database.data(), database.size());
    // A database in WAL mode (header bytes 18 and 19 set to 2) gives no
    // rows from memory, where there is no -wal file: read the copy as a
    // plain one. What the -wal file holds beyond it is not seen.
    if (size >= 20 && copy[18] == 2 && copy[19] == 2)
        copy[18] = copy[19] = 1;
    if (sqlite3_deserialize(db.get(), "main", copy, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return games;
    if (!HasGamesTable(db.get()))
        return games;

    const Statement statement =
        Prepare(db.get(), "SELECT slug, name, directory, configpath FROM games WHERE runner = 'wine'");
    if (!statement)
        return games;
    // Rows passed over count too: a crafted index can name one huge row a
    // million times.
    std::size_t rows = 0, total = 0;
    int step = SQLITE_DONE;
    while (rows < kMaxRows && total <= kMaxTotalText && (step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        ++rows;
        std::optional<std::string> columns[4];
        for (int i = 0; i < 4; ++i) {
            columns[i] = Column(statement.get(), i);
            total += static_cast<std::size_t>(std::max(0, sqlite3_column_bytes(statement.get(), i)));
        }
        if (!columns[0] || !columns[1] || !columns[2] || !columns[3] || total > kMaxTotalText)
            continue;  // no row of Lutris', or past what is kept
        games.push_back({std::move(*columns[0]), std::move(*columns[1]), std::move(*columns[2]),
                         std::move(*columns[3])});
    }
    // A database that breaks off midway, or runs out of its budget, is as
    // good as none.
    if (rows < kMaxRows && total <= kMaxTotalText && step != SQLITE_DONE)
        games.clear();
    return games;
}

}  // namespace velinfo::launchers
