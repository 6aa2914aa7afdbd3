// The line chart (see the header).
#include "foundation/ui/Linechart.h"

#include "platform/Numberformat.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// A tick label as tables show numbers: the one formatter, the user's decimal separator.
QString TickText(double v) { return LocaleDecimals(FormatGeneral(v, 4)); }
constexpr int kTicks = 6;
constexpr int kMargin = 8;

// The tick values from the first multiple of step at or above lo up to hi, counted by index so that a step
// that is small against the values cannot stop the count.
QVector<double> Ticks(double lo, double hi, double step) {
    QVector<double> ticks;
    if (!(step > 0)) return ticks;
    // The small tolerance keeps a lower bound that is a multiple of step but divides to a hair
    // more, such as 3.0000000000000004: it still starts at 3, not at 4.
    const double first = std::ceil(lo / step - 1e-9);
    // The count is capped at 100, so a step tiny against the range gives a cut-off list, not an
    // endless one.
    for (int i = 0; i < 100; ++i) {
        const double v = (first + i) * step;
        if (v > hi + step * 1e-9) break;
        // paintEvent picks the darker pen by testing v == 0, so a tick within rounding error of
        // zero has to be exactly 0.0.
        ticks.append(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}
}  // namespace

// Scales span / ticks to a leading figure f and rounds that up to 1, 2, 5 or 10. For span 44 and 6
// ticks raw is 7.33, power 1 and the step 10; for span 20 raw is 3.33 and the step 5. A zero,
// negative, NaN or infinite span gives 1, so callers can divide by the result.
double NiceTickStep(double span, int ticks) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / std::max(ticks, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
}

TLineChart::TLineChart(QWidget* parent) : QWidget(parent) {
    // Without tracking Qt sends move events only while a button is held, and mouseMoved would stay
    // silent on plain hovering.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// Removes the points only; title lines, axis titles and the series colour stay for the next curve.
void TLineChart::Clear() {
    points_.clear();
    UpdateRange();
    update();
}

void TLineChart::AddPoint(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;  // a point without a value is left out of the line
    points_.append(QPointF(x, y));
    // The range is renewed here and not at paint time, so DataRange and ValuesAt are right as soon
    // as the call returns.
    UpdateRange();
    update();
}

void TLineChart::AppendTitleLine(const QString& line) {
    title_.append(line);
    update();
}

void TLineChart::SetAxisTitle(Axis axis, const QString& title) {
    // paintEvent draws the Bottom and Left titles only; a title for another axis is merely kept
    // for AxisTitle.
    axisTitles_[axis] = title;
    update();
}

QString TLineChart::AxisTitle(Axis axis) const { return axisTitles_[axis]; }

void TLineChart::SetSeriesColor(const QColor& color) {
    color_ = color;
    update();
}

// Finds the extremes, widens a flat series, then moves both ends outward to whole tick steps.
// Values of x from 3 to 47 give the step 10 and the range 0 to 50.
void TLineChart::UpdateRange() {
    if (points_.isEmpty()) {
        range_ = QRectF();
        return;
    }
    double x0 = points_[0].x(), x1 = x0, y0 = points_[0].y(), y1 = y0;
    for (const QPointF& p : points_) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    // A flat or single-point series gets a span around its value.
    if (x1 - x0 <= 0) {
        // A tenth of the value on either side: a single point at x = 50 gets 45 to 55, one at 0
        // gets -1 to 1. This keeps the width above zero, by which toX divides.
        const double d = x0 != 0 ? std::fabs(x0) * 0.1 : 1;
        x0 -= d;
        x1 += d;
    }
    // Unlike x, y has a relative tolerance, so that rounding noise in a constant series is not
    // blown up to full height: around 1000, a spread up to 0.000001 counts as flat.
    if (y1 - y0 <= std::fabs(y1) * 1e-9) {
        const double d = y0 != 0 ? std::fabs(y0) * 0.1 : 1;
        y0 -= d;
        y1 += d;
    }
    xStep_ = NiceTickStep(x1 - x0, kTicks);
    yStep_ = NiceTickStep(y1 - y0, kTicks);
    // The 1e-9 works against the rounding direction, so an end already on a tick is not pushed a
    // whole step further by a quotient like 2.9999999999.
    x0 = std::floor(x0 / xStep_ + 1e-9) * xStep_;
    x1 = std::ceil(x1 / xStep_ - 1e-9) * xStep_;
    y0 = std::floor(y0 / yStep_ + 1e-9) * yStep_;
    y1 = std::ceil(y1 / yStep_ - 1e-9) * yStep_;
    range_ = QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// Painting and ValuesAt both take the area from here, so the values read under the mouse match the
// drawn curve. It depends on the font, the titles, the range and yStep_, and is therefore worked
// out afresh each time.
QRectF TLineChart::PlotArea() const {
    const QFontMetrics fm(font());
    const int line = fm.height();
    // Starting from a fixed sample text keeps the left edge still while the labels are short; only
    // wider ones move it.
    int labelWidth = fm.horizontalAdvance(QStringLiteral("-0000"));
    for (double v : Ticks(range_.top(), range_.bottom(), yStep_))
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(TickText(v)));
    const int left = kMargin + (axisTitles_[Left].isEmpty() ? 0 : line + 4) + labelWidth + 6;
    const int top = kMargin + static_cast<int>(title_.size()) * line + line / 2;
    const int bottom = kMargin + line + 4 + (axisTitles_[Bottom].isEmpty() ? 0 : line + 2);
    // The width of "00" is left free at the right because the last x label is centred on the
    // plot's edge. The minimum of 10 keeps the divisors in ValuesAt above zero in a tiny widget.
    return QRectF(left, top, std::max(10, width() - left - kMargin - fm.horizontalAdvance(QStringLiteral("00"))),
                  std::max(10, height() - top - bottom));
}

// The inverse of toX and toY in paintEvent. With y from 0 to 50, the area's bottom at 200 and a
// height of 180, position 110 gives 90 / 180 * 50 = 25. On false x and y are left as they were.
bool TLineChart::ValuesAt(const QPoint& position, double& x, double& y) const {
    if (points_.isEmpty()) return false;
    const QRectF area = PlotArea();
    if (!area.contains(position)) return false;
    x = range_.left() + (position.x() - area.left()) / area.width() * range_.width();
    y = range_.top() + (area.bottom() - position.y()) / area.height() * range_.height();
    return true;
}

void TLineChart::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TLineChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics fm(font());
    const int line = fm.height();
    for (int i = 0; i < title_.size(); ++i)
        p.drawText(QRect(0, kMargin + i * line, width(), line), Qt::AlignHCenter, title_[i]);
    const QRectF area = PlotArea();
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.drawRect(area);
    p.setPen(palette().color(QPalette::WindowText));
    if (!axisTitles_[Bottom].isEmpty())
        p.drawText(QRectF(area.left(), height() - kMargin - line, area.width(), line), Qt::AlignHCenter,
                   axisTitles_[Bottom]);
    if (!axisTitles_[Left].isEmpty()) {
        p.save();
        // After the turn by -90 degrees the local x axis runs up the widget, so a box from minus
        // half the height to plus half centres the title on the plot.
        p.translate(kMargin, area.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-area.height() / 2, 0, area.height(), line), Qt::AlignHCenter, axisTitles_[Left]);
        p.restore();
    }
    // An empty chart still shows its frame and titles. Going on would read points_[0] and divide
    // by the zero width of range_.
    if (points_.isEmpty()) return;

    auto toX = [&](double x) { return area.left() + (x - range_.left()) / range_.width() * area.width(); };
    // Widget y grows downward, so values are measured up from the bottom edge.
    auto toY = [&](double y) { return area.bottom() - (y - range_.top()) / range_.height() * area.height(); };
    const QPen grid(QColor(225, 225, 225), 1);
    const QPen zero(QColor(150, 150, 150), 1);
    const QPen text(palette().color(QPalette::WindowText));
    for (double v : Ticks(range_.left(), range_.right(), xStep_)) {
        const double x = toX(v);
        p.setPen(v == 0 ? zero : grid);
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        p.setPen(text);
        const QString label = TickText(v);
        p.drawText(QRectF(x - 50, area.bottom() + 2, 100, line), Qt::AlignHCenter, label);
    }
    for (double v : Ticks(range_.top(), range_.bottom(), yStep_)) {
        const double y = toY(v);
        p.setPen(v == 0 ? zero : grid);
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(text);
        p.drawText(QRectF(0, y - line / 2.0, area.left() - 4, line), Qt::AlignRight | Qt::AlignVCenter,
                   TickText(v));
    }
    QPainterPath path;
    path.moveTo(toX(points_[0].x()), toY(points_[0].y()));
    for (qsizetype i = 1; i < points_.size(); ++i) path.lineTo(toX(points_[i].x()), toY(points_[i].y()));
    // The clip is set after the labels, which lie outside the area, and is one pixel larger so
    // that the two-pixel line is not halved along the edges.
    p.setClipRect(area.adjusted(-1, -1, 1, 1));
    p.setPen(QPen(color_, 2));
    p.drawPath(path);
}
