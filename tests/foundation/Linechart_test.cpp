// The line chart: round tick steps, ranges that hold the data, and the values under a position.
#include "foundation/ui/Linechart.h"

#include <gtest/gtest.h>

TEST(LineChart, TickStepsRangesAndValuesUnderThePointer) {
    struct Case { double span; int ticks; double step; };
    const Case cases[] = {{200, 6, 50}, {1, 6, 0.2}, {7, 6, 2}, {0.003, 6, 0.0005}, {0, 6, 1}, {-5, 6, 1}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NiceTickStep(c.span, c.ticks), c.step) << c.span;

    TLineChart chart;
    chart.resize(400, 300);
    double x = 0, y = 0;
    EXPECT_FALSE(chart.ValuesAt(QPoint(200, 150), x, y));  // no points, no values
    chart.AddPoint(-100, -30);
    chart.AddPoint(0, std::numeric_limits<double>::infinity());  // left out of the line
    chart.AddPoint(100, 270);
    ASSERT_EQ(chart.Points().size(), 2);
    const QRectF range = chart.DataRange();
    EXPECT_LE(range.left(), -100);
    EXPECT_GE(range.right(), 100);
    EXPECT_LE(range.top(), -30);
    EXPECT_GE(range.bottom(), 270);
    ASSERT_TRUE(chart.ValuesAt(QPoint(200, 150), x, y));
    EXPECT_GT(x, range.left());
    EXPECT_LT(x, range.right());
    EXPECT_FALSE(chart.ValuesAt(QPoint(1, 1), x, y));  // in the margin

    chart.Clear();
    chart.AddPoint(5, 5);  // a single point still gets a span around it
    EXPECT_GT(chart.DataRange().width(), 0);
    EXPECT_GT(chart.DataRange().height(), 0);
}
