// Which paths name one place whatever folder velinfo runs in, on Windows.
#include <gtest/gtest.h>

#include "platform/path.h"

namespace {

TEST(WindowsPath, ASharesPathIsAbsoluteAsADrivePathIs)
{
    const struct {
        const wchar_t* path;
        bool absolute;
    } cases[] = {
        {L"C:\\NWN", true},
        {L"C:/NWN", true},
        {L"\\\\nas\\hry\\NWN", true},  // a share, as Explorer writes it
        {L"//nas/hry/NWN", true},
        {L"\\\\?\\C:\\NWN", true},
        {L"C:NWN", false},  // relative to drive C:'s current folder
        {L"\\NWN", false},  // relative to the current drive
        {L"NWN", false},
        {L"\\\\", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(velinfo::IsAbsolutePath(std::filesystem::path(c.path)), c.absolute)
            << std::filesystem::path(c.path).string();
}

}  // namespace
