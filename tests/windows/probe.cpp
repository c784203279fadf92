// Test helper for scripts/test-windows: prints the texts of the three fields
// of the "Velmoran 2 info" window, top to bottom, one per line, as UTF-8.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Field {
    LONG top;
    std::wstring text;
};

BOOL CALLBACK Collect(HWND child, LPARAM param)
{
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    if (lstrcmpiW(cls, L"Edit") != 0)
        return TRUE;
    RECT rect;
    GetWindowRect(child, &rect);
    const LRESULT length = SendMessageW(child, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(child, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    reinterpret_cast<std::vector<Field>*>(param)->push_back({rect.top, text});
    return TRUE;
}

}  // namespace

int main()
{
    HWND frame = nullptr;
    for (int i = 0; i < 100 && !frame; ++i) {
        frame = FindWindowW(nullptr, L"Velmoran 2 info");
        if (!frame)
            Sleep(100);
    }
    if (!frame) {
        std::puts("no window");
        return 1;
    }
    std::vector<Field> fields;
    EnumChildWindows(frame, Collect, reinterpret_cast<LPARAM>(&fields));
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.top < b.top; });
    for (const Field& f : fields) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, f.text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, f.text.c_str(), -1, utf8.data(), n, nullptr, nullptr);
        std::printf("%s\n", utf8.c_str());
    }
    return 0;
}
