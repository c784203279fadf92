#pragma once

#include <wx/gdicmn.h>

namespace velinfo {

// What the toolkit needs to show the texts, in pixels.
struct TextMetrics {
    int widestLabel = 0;   // width of the widest label text
    int labelHeight = 0;   // height of one label's text
    int fieldHeight = 0;   // height a field needs to show its text whole
    bool centreLabels = false;
    double dipScale = 1.0; // pixels per device-independent pixel
};

// Where the three label/field rows go and how large the client area must be.
struct FrameLayout {
    wxRect labels[3];
    wxRect fields[3];
    wxSize minClientSize;
};

// The classic fixed layout (labels 90 px wide at x 5, fields 290 x 20 at
// x 100, rows 30 px apart from y 20), grown only where a text would not fit.
FrameLayout ComputeLayout(const TextMetrics& metrics);

}  // namespace velinfo
