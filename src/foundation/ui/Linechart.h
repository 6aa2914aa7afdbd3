// TLineChart: a small line chart of one series of points, drawn with QPainter: axes scaled to the data with
// round tick steps (1, 2 or 5 times a power of ten), grid lines, the zero lines, axis titles and the series
// as a polyline. It stands in for a chart component where a window shows one curve; the points are given
// by the window, in the order they are to be joined. ValuesAt tells the axis values under a position, for
// windows that read the curve out under the mouse (mouseMoved reports the position).
#pragma once
#include "foundation/ui/Formtranslation.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <QWidget>

class TLineChart : public QWidget, public TranslatableChart {
    Q_OBJECT
public:
    explicit TLineChart(QWidget* parent = nullptr);

    void Clear();
    void AddPoint(double x, double y);
    const QVector<QPointF>& Points() const { return points_; }

    void AppendTitleLine(const QString& line) override;
    void SetAxisTitle(Axis axis, const QString& title) override;
    QString AxisTitle(Axis axis) const;
    void SetSeriesColor(const QColor& color);

    // The axis ranges in use (empty while there are no points).
    QRectF DataRange() const { return range_; }
    // The axis values at a widget position; false outside the plot area or without points.
    bool ValuesAt(const QPoint& position, double& x, double& y) const;

    QSize sizeHint() const override { return {360, 240}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

signals:
    void mouseMoved(const QPoint& position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void UpdateRange();
    QRectF PlotArea() const;

    QVector<QPointF> points_;
    QRectF range_;  // x from left to right, y from bottom (top()) to top (bottom())
    double xStep_ = 1, yStep_ = 1;
    QStringList title_;
    QString axisTitles_[4];
    QColor color_ = Qt::red;
};

// A round tick step for a span to be divided into about `ticks` parts.
double NiceTickStep(double span, int ticks);
