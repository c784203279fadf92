#pragma once

#include <cstddef>
#include <cstdint>

// What one search may spend, all sources of places together. Caps
// per file bound one file; only a budget for the whole search bounds a
// library of a thousand files that each just fit.
namespace velinfo::launchers {

// Far beyond the heaviest real library measured (a few hundred prefixes and
// launcher files use well under a tenth of each); only crafted or broken
// files reach them, and then the search ends after about a second of work.
// Work is counted, never time: a slow disk or share makes the search
// slower, never its answer different.
struct SearchLimits {
    std::size_t files = 8192;               // launcher files opened
    std::uint64_t bytes = 64u << 20;        // their bytes read and parsed
    // Of which YAML: its parser is the slowest per byte, a megabyte a
    // second at worst, where the others take tens. Lutris' game files are
    // one or two kilobytes each.
    std::uint64_t yamlBytes = 1u << 20;
    // And of JSON, whose parser is next slowest on a crafted file (one of
    // small numbers); Heroic writes a kilobyte or two per game, so this is a
    // library of a thousand, after the game's own files (read first).
    std::uint64_t jsonBytes = 2u << 20;
    std::uint64_t entries = 1u << 20;       // folder entries listed
    std::uint64_t databaseSteps = 20'000'000;  // SQLite's virtual machine
};

// Counts what a search spends. Once any count is past its limit no more
// launcher files are read; the places already named, and those found by a
// folder's name alone, are still looked at.
// What a file is parsed as, for the budgets of the slow parsers.
enum class Format { Other, Yaml, Json };

class SearchBudget {
public:
    explicit SearchBudget(const SearchLimits& limits = {});

    bool Spent() const;
    // No more files of `format` are parsed; others still may be read.
    bool Spent(Format format) const;

    void CountFile(std::uint64_t bytes, Format format = Format::Other);
    void CountEntries(std::uint64_t entries);
    // For a database being read: false once it must stop.
    bool CountSteps(std::uint64_t steps);

private:
    SearchLimits m_limits;
    std::size_t m_files = 0;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_yamlBytes = 0;
    std::uint64_t m_jsonBytes = 0;
    std::uint64_t m_entries = 0;
    std::uint64_t m_steps = 0;
    mutable bool m_told = false;  // the trace has said it is spent
};

}  // namespace velinfo::launchers
