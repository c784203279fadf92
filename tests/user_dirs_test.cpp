// The desktop's folders from user-dirs.dirs as xdg-user-dirs writes it, and
// as hands edit it: only "$HOME/..." and absolute paths name a folder.
#include <gtest/gtest.h>

#include "platform/unix/user_dirs.h"

namespace {

TEST(UserDirs, OnlyTheFormsTheFileMayHoldNameAFolder)
{
    const struct {
        const char* text;
        const char* expected;  // nullptr: none
    } rows[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Plocha\"\n", "/home/hrac/Plocha"},
        {"# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"",
         "/home/hrac/Plocha"},
        {"XDG_DESKTOP_DIR=\"/mnt/data/Plocha\"\n", "/mnt/data/Plocha"},
        {"XDG_DESKTOP_DIR=\"$HOME/Pracovní plocha\"\n", "/home/hrac/Pracovní plocha"},
        {"XDG_DESKTOP_DIR=$HOME/Plocha\n", "/home/hrac/Plocha"},
        // The home itself switches the folder off.
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", nullptr},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", nullptr},
        // Nothing is expanded or run: another variable, a command, a
        // relative path name nothing.
        {"XDG_DESKTOP_DIR=\"$XDG_DATA_HOME/Plocha\"\n", nullptr},
        {"XDG_DESKTOP_DIR=\"$(id)\"\n", nullptr},
        {"XDG_DESKTOP_DIR=\"Plocha\"\n", nullptr},
        {"XDG_DESKTOP_DIR=\"$HOME/Plocha\" rm -rf\n", nullptr},
        {"XDG_DESKTOP_DIR=\"$HOME/Plocha\n", nullptr},
        // The last line for the key wins, as the shell that sources it sees.
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"\n", "/home/hrac/Plocha"},
        {"XDG_DESKTOP_DIRX=\"$HOME/Plocha\"\n", nullptr},
        {"  XDG_DESKTOP_DIR=\"$HOME/Plocha\"\n", nullptr},
        {"", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto found = velinfo::wine::UserDirIn(row.text, "XDG_DESKTOP_DIR", "/home/hrac");
        EXPECT_EQ(found ? found->string() : std::string("(none)"), row.expected ? row.expected : "(none)");
    }
    EXPECT_FALSE(velinfo::wine::UserDirIn(std::string("XDG_DESKTOP_DIR=\"$HOME/a\0b\"", 26), "XDG_DESKTOP_DIR",
                                          "/home/hrac"));
}

}  // namespace
