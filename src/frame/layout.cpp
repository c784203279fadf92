#include "frame/layout.h"

#include <algorithm>
#include <cmath>

namespace velinfo {

FrameLayout ComputeLayout(const TextMetrics& m)
{
    const auto dip = [&m](int v) { return static_cast<int>(std::lround(v * m.dipScale)); };

    const int labelWidth = std::max(dip(90), m.widestLabel);
    const int fieldX = std::max(dip(100), dip(5) + labelWidth + dip(5));
    const int fieldWidth = dip(290);
    const int fieldHeight = std::max(dip(20), m.fieldHeight);
    const int pitch = std::max(dip(30), fieldHeight + dip(10));

    FrameLayout layout;
    for (int row = 0; row < 3; ++row) {
        const int y = dip(20) + row * pitch;
        layout.fields[row] = wxRect(fieldX, y, fieldWidth, fieldHeight);
        if (m.centreLabels) {
            const int h = std::min(m.labelHeight, fieldHeight);
            layout.labels[row] = wxRect(dip(5), y + (fieldHeight - h) / 2, labelWidth, h);
        } else {
            layout.labels[row] = wxRect(dip(5), y, labelWidth, fieldHeight);
        }
    }
    const wxRect& last = layout.fields[2];
    layout.minClientSize = wxSize(last.GetRight() + 1 + dip(10), last.GetBottom() + 1 + dip(10));
    return layout;
}

}  // namespace velinfo
