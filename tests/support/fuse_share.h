#pragma once

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/mount.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace velinfo::testing {

// A network share whose server takes its time (support/fuse_share.py): the
// key file `content` as nwncdkey.ini, each look-up answered after
// `delayMs`, or never (-1); the server goes after `lifetimeS`, and with
// this object. The asking thread sleeps inside the kernel, as on a real
// share.
class FuseShare {
public:
    FuseShare(int delayMs, int lifetimeS, const std::string& content)
    {
        if (access("/dev/fuse", R_OK | W_OK) != 0 || geteuid() != 0) {
            m_why = "FUSE needs /dev/fuse and root here";
            return;
        }
        m_mount = m_dir.path() / "share";
        m_log = m_dir.path() / "opens.log";
        std::filesystem::create_directory(m_mount);
        const std::string command = "exec /usr/bin/python3 " VELINFO_SOURCE_DIR "/tests/support/fuse_share.py '" +
                                    m_mount.string() + "' " + std::to_string(delayMs) + " " +
                                    std::to_string(lifetimeS) + " '" + m_log.string() + "' 'nwncdkey.ini=" +
                                    content + "' 2>&1";
        m_server = popen(command.c_str(), "r");
        char line[512] = {};
        if (!m_server || !std::fgets(line, sizeof line, m_server) || std::string(line).rfind("ready ", 0) != 0) {
            m_why = std::string("the FUSE share did not start: ") + line;
            return;
        }
        m_pid = std::stoi(line + 6);
    }
    ~FuseShare()
    {
        if (m_pid > 0)
            kill(m_pid, SIGKILL);  // the kernel fails whatever still waits
        if (m_server)
            pclose(m_server);
        if (!m_mount.empty())
            umount2(m_mount.c_str(), MNT_DETACH);
    }
    FuseShare(const FuseShare&) = delete;
    FuseShare& operator=(const FuseShare&) = delete;

    bool ok() const { return m_pid > 0; }
    const std::string& why() const { return m_why; }
    std::string Folder() const { return m_mount.string(); }
    // How often the key file was opened so far.
    int Opens() const
    {
        std::ifstream log(m_log);
        std::string line;
        int opens = 0;
        while (std::getline(log, line))
            opens += line == "open nwncdkey.ini";
        return opens;
    }

private:
    TempDir m_dir;
    std::filesystem::path m_mount, m_log;
    FILE* m_server = nullptr;
    int m_pid = -1;
    std::string m_why;
};

}  // namespace velinfo::testing
