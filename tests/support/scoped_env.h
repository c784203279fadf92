/*
 * Saves a variable's previous state on construction and puts it back on destruction, so nested
 * objects for one name unwind in reverse order.
 */
#pragma once

#include <cstdlib>
#include <string>

namespace velinfo::testing {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // Copied, since setenv may invalidate getenv's pointer; m_had tells an empty old value
        // from an unset one.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

}  // namespace velinfo::testing
