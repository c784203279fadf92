// Test helper for scripts/test-windows.
//   probe          prints the texts of the three fields of the "Velmoran 2
//                  info" window, top to bottom, one per line, as UTF-8;
//   probe message  waits for the message box captioned "Velmoran 2", prints
//                  what it shows (texts, buttons, whether it has an icon),
//                  and answers it with OK;
//   probe clipboard  prints the clipboard's text as UTF-8, each CR and LF
//                  written out as \r and \n (Wine's export to X11 drops CRs);
//   probe face     prints whether the window's background is the dialog
//                  face colour, and how far each label's text stands from
//                  its field's text line, in pixels;
//   probe names    prints, for each field top to bottom, the name MSAA
//                  gives it (what a screen reader says) and the text of the
//                  control just before it in the z-order.
#include <windows.h>
#include <oleacc.h>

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

BOOL CALLBACK FindButton(HWND child, LPARAM found)
{
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    if (lstrcmpiW(cls, L"Button") == 0 && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

bool HasVisibleButton(HWND box)
{
    bool found = false;
    EnumChildWindows(box, FindButton, reinterpret_cast<LPARAM>(&found));
    return found;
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
    // A box just created may not have shown its controls yet: wait for its
    // button, then let it finish drawing the rest.
    for (int i = 0; i < 100 && !HasVisibleButton(box); ++i)
        Sleep(50);
    Sleep(300);
    EnumChildWindows(box, Describe, 0);
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Gone before the next probe looks, which must not find this one.
    for (int i = 0; i < 100 && IsWindow(box); ++i)
        Sleep(50);
    return 0;
}

struct Row {
    LONG top;
    HWND window;
    bool label;
};

BOOL CALLBACK CollectRows(HWND child, LPARAM param)
{
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    const bool label = lstrcmpiW(cls, L"Static") == 0;
    if (!label && lstrcmpiW(cls, L"Edit") != 0)
        return TRUE;
    RECT rect;
    GetWindowRect(child, &rect);
    reinterpret_cast<std::vector<Row>*>(param)->push_back({rect.top, child, label});
    return TRUE;
}

// Where a control's first line of text begins, in screen coordinates: a
// static text at the top of its box, an edit control at the top of its
// formatting rectangle.
LONG TextTop(const Row& row)
{
    POINT origin = {0, 0};
    ClientToScreen(row.window, &origin);
    if (row.label)
        return origin.y;
    RECT format = {};
    SendMessageW(row.window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    return origin.y + format.top;
}

int Face(HWND frame)
{
    Sleep(500);
    HDC dc = GetDC(frame);
    const COLORREF corner = GetPixel(dc, 2, 2);
    ReleaseDC(frame, dc);
    std::printf("%s\n", corner == GetSysColor(COLOR_BTNFACE) ? "face: dialog face" : "face: another colour");
    std::vector<Row> rows;
    EnumChildWindows(frame, CollectRows, reinterpret_cast<LPARAM>(&rows));
    std::vector<LONG> labels, fields;
    for (const Row& row : rows)
        (row.label ? labels : fields).push_back(TextTop(row));
    std::sort(labels.begin(), labels.end());
    std::sort(fields.begin(), fields.end());
    for (size_t i = 0; i < labels.size() && i < fields.size(); ++i)
        std::printf("row %zu: label text %ld px from the field's\n", i + 1, labels[i] - fields[i]);
    return 0;
}

// What a screen reader says for each field: its MSAA name, and the label
// the name comes from by Windows' rule (the static text before it).
int Names(HWND frame)
{
    std::vector<Row> rows;
    EnumChildWindows(frame, CollectRows, reinterpret_cast<LPARAM>(&rows));
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.top < b.top; });
    CoInitialize(nullptr);
    for (const Row& row : rows) {
        if (row.label)
            continue;
        std::wstring name = L"(none)";
        IAccessible* object = nullptr;
        if (SUCCEEDED(AccessibleObjectFromWindow(row.window, OBJID_CLIENT, IID_IAccessible,
                                                 reinterpret_cast<void**>(&object))) && object) {
            VARIANT self;
            VariantInit(&self);
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            BSTR text = nullptr;
            if (object->get_accName(self, &text) == S_OK && text) {
                name = text;
                SysFreeString(text);
            }
            object->Release();
        }
        std::wstring before = L"(none)";
        if (HWND previous = GetWindow(row.window, GW_HWNDPREV)) {
            wchar_t cls[64] = {}, text[512] = {};
            GetClassNameW(previous, cls, 64);
            GetWindowTextW(previous, text, 512);
            before = std::wstring(cls) + L" " + text;
        }
        std::printf("field: name [%s], before it [%s]\n", Utf8(name).c_str(), Utf8(before).c_str());
    }
    CoUninitialize();
    return 0;
}

int Clipboard()
{
    if (!OpenClipboard(nullptr)) {
        std::puts("clipboard not open");
        return 1;
    }
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    CloseClipboard();
    std::string shown;
    for (char c : Utf8(text))
        shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("%s\n", shown.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "message")
        return Message();
    if (argc > 1 && std::string(argv[1]) == "clipboard")
        return Clipboard();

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
    if (argc > 1 && std::string(argv[1]) == "face")
        return Face(frame);
    if (argc > 1 && std::string(argv[1]) == "names")
        return Names(frame);

    std::vector<Field> fields;
    EnumChildWindows(frame, Collect, reinterpret_cast<LPARAM>(&fields));
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.top < b.top; });
    for (const Field& f : fields)
        std::printf("%s\n", Utf8(f.text).c_str());
    return 0;
}
