// Windows loads a DLL that is not one of its KnownDLLs from the program's
// own folder first: a version.dll that a web page left in Downloads beside
// velinfo.exe would run. The DLLs this can happen to are delay-loaded
// (cmake/DelayLoad.cmake), and loaded from System32 alone. This runs with
// the program's static initialisers, before main: before the toolkit starts
// and calls into any of them.
#include <windows.h>

namespace {

bool SystemFolderOnly()
{
    // Looked up, not imported: a Windows 7 without update KB2533623 lacks
    // it, and the program would not start at all.
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto set = kernel ? reinterpret_cast<SetDirectories>(
                                  reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                            : nullptr;
    return set && set(0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */);
}

const bool kSystemFolderOnly = SystemFolderOnly();

}  // namespace
