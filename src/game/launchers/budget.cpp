#include "game/launchers/budget.h"

#include "game/trace.h"

namespace velinfo::launchers {

SearchBudget::SearchBudget(const SearchLimits& limits) : m_limits(limits) {}

bool SearchBudget::Spent() const
{
    const bool spent = m_files >= m_limits.files || m_bytes >= m_limits.bytes || m_entries >= m_limits.entries ||
                       m_steps >= m_limits.databaseSteps;
    if (spent && !m_told) {
        m_told = true;
        trace::Note("the search's budget is spent: no more launcher files are read");
    }
    return spent;
}

bool SearchBudget::Spent(Format format) const
{
    return Spent() || (format == Format::Yaml && m_yamlBytes >= m_limits.yamlBytes) ||
           (format == Format::Json && m_jsonBytes >= m_limits.jsonBytes);
}

void SearchBudget::CountFile(std::uint64_t bytes, Format format)
{
    ++m_files;
    m_bytes += bytes;
    if (format == Format::Yaml)
        m_yamlBytes += bytes;
    if (format == Format::Json)
        m_jsonBytes += bytes;
}

void SearchBudget::CountEntries(std::uint64_t entries) { m_entries += entries; }

bool SearchBudget::CountSteps(std::uint64_t steps)
{
    // The file being read was paid for: only its own work stops it.
    m_steps += steps;
    return m_steps < m_limits.databaseSteps;
}

}  // namespace velinfo::launchers
