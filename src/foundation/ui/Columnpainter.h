// Painting of column titles and cells with QPainter: the title markup of a column format (superscript,
// subscript, symbol-font runs, the short title ending at "\;") on list headers and printed tables.
// Symbol-font runs are drawn in the current font through SymbolToUnicode, since the system has no Symbol
// font. Sizes follow the painter's font (points, or pixels where a printer transform sets pixel sizes).
#pragma once
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;
class TListHeaderFormat;
class TListHeaderFormatCol;

// Draws a title text with markup into cell: alignment 0 left (starting at indent), 1 right, 2 centre; with
// title true the text stops at "\;", otherwise the explanation after it is drawn too.
void DrawTitleMarkupText(QPainter& painter, const QString& text, uint8_t alignment, bool title, const QRect& cell,
                         int lineHeight, int indent);
// Title line row (0 or 1) of a column.
void DrawTitleLine(QPainter& painter, const TListHeaderFormatCol& column, short row, const QRect& cell, bool title,
                   int lineHeight, int indent);
// The title block of the visible columns at the top of rect; sets the format's metrics from the painter's
// font and moves rect's top edge below the block.
void DrawTitle(QPainter& painter, TListHeaderFormat& format, QRect& rect);
// Height of the title block plus lines text lines in the painter's font.
int TitleHeight(QPainter& painter, const TListHeaderFormat& format, int lines);
// A cell value placed by the column's data alignment (cell values carry no markup).
void DrawCellText(QPainter& painter, const TListHeaderFormatCol& column, const QString& text, const QRect& rect,
                  int indent);
