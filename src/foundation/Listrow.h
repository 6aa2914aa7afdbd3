// TListRow: one row of a table as its owner fills it: the text of the first shown column (the caption) and
// one text per further shown column, in display order (hidden columns give no text). A text may begin with
// a colour mark ("\red", "\green", "\blue"), which the table shows as the text's colour.
#pragma once
#include <QString>
#include <QStringList>

struct TListRow {
    QString Caption;
    QStringList SubItems;
};
