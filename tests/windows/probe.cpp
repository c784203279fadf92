// Test helper for scripts/test-windows.
//   probe          prints the texts of the three fields of the "Velmoran 2
//                  info" window, top to bottom, one per line, as UTF-8;
//   probe message  waits for the message box captioned "Velmoran 2", prints
//                  what it shows (texts, buttons, whether it has an icon),
//                  and answers it with OK.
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

std::string Utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), n, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
    return utf8;
}

BOOL CALLBACK Describe(HWND child, LPARAM)
{
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (!(style & WS_VISIBLE))
        return TRUE;
    if (lstrcmpiW(cls, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
        std::printf("icon\n");
    else if (lstrcmpiW(cls, L"Button") == 0)
        std::printf("button %s\n", Utf8(text).c_str());
    else if (text[0])
        std::printf("text %s\n", Utf8(text).c_str());
    return TRUE;
}

int Message()
{
    HWND box = nullptr;
    for (int i = 0; i < 100 && !box; ++i) {
        box = FindWindowW(L"#32770", L"Velmoran 2");
        if (!box)
            Sleep(100);
    }
    if (!box) {
        std::puts("no message box");
        return 1;
    }
    Sleep(300);  // let it finish drawing its controls
    EnumChildWindows(box, Describe, 0);
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "message")
        return Message();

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
    for (const Field& f : fields)
        std::printf("%s\n", Utf8(f.text).c_str());
    return 0;
}
