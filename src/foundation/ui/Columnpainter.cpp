// Painting of column titles and cells.
#include "foundation/ui/Columnpainter.h"

#include "foundation/Listheaderformat.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// The remembered font with a size scaled by num/den (integer division, as the title metrics expect).
QFont ScaledFont(const QFont& base, int num, int den) {
    // Integer division rounds down: a 10 point font gives 6 for 2/3 and 7 for 3/4. The floor of 1
    // is needed because Qt refuses a font size of zero. A font set in pixels reports a point size
    // of -1, hence the second branch.
    QFont f = base;
    if (base.pointSize() > 0)
        f.setPointSize(qMax(1, base.pointSize() * num / den));
    else if (base.pixelSize() > 0)
        f.setPixelSize(qMax(1, base.pixelSize() * num / den));
    return f;
}

// Draws text with its top-left corner at (x, y), clipped to clip.
void TextRect(QPainter& painter, const QRect& clip, int x, int y, const QString& text) {
    // Saving and restoring keeps this clip from cutting the next piece, and intersecting keeps a
    // clip the caller has already set.
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    // drawText places the baseline at y, so the ascent is added to turn the top edge into a
    // baseline.
    painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), text);
    painter.restore();
}
}  // namespace

void DrawTitleMarkupText(QPainter& painter, const QString& text, uint8_t alignment, bool title, const QRect& cell,
                         int lineHeight, int indent) {
    // Right and centred text needs its full width first, so pass 0 only measures and pass 1 draws;
    // left-aligned text goes straight to pass 1. Scaled sizes start from the remembered font, so
    // they never compound.
    const QFont remembered = painter.font();
    int offset = indent;
    for (int pass = alignment == 0 ? 1 : 0; pass < 2; ++pass) {
        QString rest = text;
        int w = 0;
        int y = 0;
        bool symbol = false;
        while (!rest.isEmpty()) {
            QString piece;
            // The returned code applies to the text after piece, so piece is still measured and
            // drawn with the settings of the code before it.
            const int code = NextTitleSegment(rest, piece);
            if (!piece.isEmpty()) {
                if (symbol) piece = SymbolToUnicode(piece);
                if (pass == 1) {
                    QRect clip = cell;
                    // Text wider than the cell can give a negative offset. With offset -20 and w 5
                    // the piece starts 15 pixels left of the cell, and the clip stays at the
                    // cell's edge to protect the neighbouring column.
                    if (offset + w > 0) clip.setLeft(cell.left() + offset + w);
                    TextRect(painter, clip, cell.left() + offset + w, cell.top() + y, piece);
                }
                // Measured after the symbol mapping and in the current font, so both passes
                // advance by the same widths.
                w += QFontMetrics(painter.font()).horizontalAdvance(piece);
            }
            if (code == MarkupEndTitle && title) break;
            switch (code) {
                case MarkupSuper:
                    painter.setFont(ScaledFont(remembered, 2, 3));
                    y = 0;
                    symbol = false;
                    break;
                case MarkupSub:
                    painter.setFont(ScaledFont(remembered, 3, 4));
                    y = lineHeight / 3;
                    symbol = false;
                    break;
                case MarkupSymbol:
                    symbol = true;  // no Symbol font: the run is drawn in the current font, mapped
                    y = 0;
                    break;
                case MarkupPlain:
                    painter.setFont(remembered);
                    y = 0;
                    symbol = false;
                    break;
                default: break;
            }
        }
        if (pass == 0) {
            // With a cell from 0 to 99 and a text width of 39, free is 60: right alignment starts
            // at 60, centred at 30. The indent is overwritten here.
            const int free = cell.right() - cell.left() - w;
            offset = alignment == 1 ? free : free / 2;
        }
        painter.setFont(remembered);
    }
}

void DrawTitleLine(QPainter& painter, const TListHeaderFormatCol& column, short row, const QRect& cell, bool title,
                   int lineHeight, int indent) {
    DrawTitleMarkupText(painter, column.TitleText(row), column.TitleAlignment, title, cell, lineHeight, indent);
}

void DrawTitle(QPainter& painter, TListHeaderFormat& format, QRect& rect) {
    const QFontMetrics fm(painter.font());
    format.LineHeight = short(fm.height() + fm.leading());
    format.CharWidth = short(fm.averageCharWidth());
    format.ExternalLeading = short(fm.leading());
    // With a line height of 16, two rows and a leading of 1, the block is 37 pixels high; the 4
    // covers the two-pixel margins above and below.
    const int block = format.LineHeight * format.TitleRows + format.ExternalLeading + 4;
    int x = 0;
    for (short p = 0; p < format.ColumnCount; ++p) {
        const TListHeaderFormatCol* col = format.GetColumn(p);
        if (!col || !col->Visible) continue;
        const int width = col->Width * format.CharWidth;
        QRect cell;
        cell.setLeft(rect.left() + x + 2);
        cell.setRight(rect.left() + x + width - 3);
        cell.setTop(rect.top() + format.ExternalLeading + 2);
        cell.setBottom(rect.top() + block - 2);
        for (short j = 0; j < format.TitleRows; ++j) {
            DrawTitleLine(painter, *col, j, cell, true, format.LineHeight, 0);
            cell.setTop(cell.top() + format.LineHeight);
        }
        x += width;
    }
    rect.setTop(rect.top() + block);
}

int TitleHeight(QPainter& painter, const TListHeaderFormat& format, int lines) {
    const QFontMetrics fm(painter.font());
    return (fm.height() + fm.leading()) * format.TitleRows + lines * fm.height() + fm.leading() + 4;
}

void DrawCellText(QPainter& painter, const TListHeaderFormatCol& column, const QString& text, const QRect& rect,
                  int indent) {
    const int free = rect.right() - rect.left() - QFontMetrics(painter.font()).horizontalAdvance(text);
    const int offset = column.DataAlignment == 0 ? indent : column.DataAlignment == 1 ? free : free / 2;
    TextRect(painter, rect, rect.left() + offset, rect.top(), text);
}
