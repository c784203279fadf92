#include "game/launchers/budget.h"

namespace velinfo::launchers {

SearchBudget::SearchBudget(const SearchLimits& limits)
    : m_limits(limits), m_deadline(std::chrono::steady_clock::now() + limits.time)
{
}

bool SearchBudget::Spent() const
{
    return m_files >= m_limits.files || m_bytes >= m_limits.bytes || m_entries >= m_limits.entries ||
           m_steps >= m_limits.databaseSteps || std::chrono::steady_clock::now() >= m_deadline;
}

void SearchBudget::CountFile(std::uint64_t bytes)
{
    ++m_files;
    m_bytes += bytes;
}

void SearchBudget::CountEntries(std::uint64_t entries) { m_entries += entries; }

bool SearchBudget::CountSteps(std::uint64_t steps)
{
    // The file being read was paid for: only its own work and the time stop it.
    m_steps += steps;
    return m_steps < m_limits.databaseSteps && std::chrono::steady_clock::now() < m_deadline;
}

}  // namespace velinfo::launchers
