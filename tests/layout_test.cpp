// The fixed layout stays as it is where the texts fit, and grows where not.
#include <gtest/gtest.h>

#include "frame/layout.h"

namespace {

using velinfo::ComputeLayout;
using velinfo::TextMetrics;

TEST(Layout, ClassicGeometryWhenTheTextsFit)
{
    TextMetrics m;
    m.widestLabel = 80;
    m.labelHeight = 15;
    m.fieldHeight = 19;
    const auto layout = ComputeLayout(m);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(layout.fields[row], wxRect(100, 20 + 30 * row, 290, 20)) << row;
        EXPECT_EQ(layout.labels[row], wxRect(5, 20 + 30 * row, 90, 20)) << row;
    }
    EXPECT_EQ(layout.minClientSize, wxSize(400, 110));
}

TEST(Layout, GrowsForWideLabelsAndTallFields)
{
    TextMetrics m;
    m.widestLabel = 104;  // "Veřejný CD klíč" in GTK's default font
    m.labelHeight = 17;
    m.fieldHeight = 25;
    m.centreLabels = true;
    const auto layout = ComputeLayout(m);
    EXPECT_EQ(layout.fields[0], wxRect(114, 20, 290, 25));
    EXPECT_EQ(layout.fields[2], wxRect(114, 90, 290, 25));
    // Labels stay left of the fields, centred on them, whole.
    EXPECT_EQ(layout.labels[1], wxRect(5, 59, 104, 17));
    EXPECT_EQ(layout.minClientSize, wxSize(414, 125));
}

TEST(Layout, ScalesWithTheScreen)
{
    TextMetrics m;
    m.dipScale = 2.0;
    const auto layout = ComputeLayout(m);
    EXPECT_EQ(layout.fields[1], wxRect(200, 100, 580, 40));
    EXPECT_EQ(layout.minClientSize, wxSize(800, 220));
}

}  // namespace
