// Column layouts in the registry: the user's order, visibility, widths, alignments, formats, units and
// user-defined titles of a table (value forms in Listheaderformat.h).
#include "foundation/Listheaderformat.h"
#include "foundation/Units.h"
#include "platform/Exception.h"
#include "platform/Registry.h"

namespace {
QString LayoutKey(const QString& programKey, const QString& layoutName) {
    return QStringLiteral("\\Software\\Tarvoni\\") + programKey + QStringLiteral("\\Headers\\") + layoutName;
}

bool OpenLayoutKey(Registry& reg, const QString& programKey, const QString& layoutName) {
    if (programKey.isEmpty() || layoutName.isEmpty()) return false;
    return reg.OpenKey(LayoutKey(programKey, layoutName), true);
}

char AlignmentChar(uint8_t a) { return a == 1 ? 'r' : a == 2 ? 'c' : 'l'; }

// Splits the next token off rest at separator (trimmed); without separator the whole rest, unchanged.
QString NextToken(QString& rest, QChar separator) {
    const qsizetype p = rest.indexOf(separator);
    if (p < 0) {
        QString all = rest;
        rest.clear();
        return all;
    }
    QString token = rest.left(p).trimmed();
    rest = rest.mid(p + 1).trimmed();
    return token;
}
}  // namespace

QString TListHeaderFormatCol::RegistryValue() const {
    QString v;
    if (!Visible) v += QLatin1Char('-');
    v += QString::number(Width);
    v += QLatin1Char(AlignmentChar(TitleAlignment));
    v += QLatin1Char(AlignmentChar(DataAlignment));
    v += FormatCode();
    if (UserDefined) {
        for (const QString& title : UserTitles) {
            QString t = title;
            t.remove(LayoutSeparator);  // the separator would split the stored value
            v += LayoutSeparator + t;
        }
        v += LayoutSeparator + LayoutNumberText(UserFactor);
        v += LayoutSeparator + LayoutNumberText(UserOffset);
    } else if (Lines[1].ChosenUnit >= 0 && Lines[1].ChosenUnit != Lines[1].DefaultUnit) {
        v += QLatin1Char('#') + QString::number(Lines[1].ChosenUnit);
    }
    return v;
}

void TListHeaderFormatCol::ParseRegistryValue(const QString& value) {
    QString rest = value;
    const QString fixed = NextToken(rest, LayoutSeparator);
    qsizetype p = 0;
    Visible = true;
    if (p < fixed.size() && fixed.at(p) == QLatin1Char('-')) {
        Visible = false;
        ++p;
    }
    long width = 0;
    while (p < fixed.size() && fixed.at(p).unicode() >= '0' && fixed.at(p).unicode() <= '9') {
        if (width < 100000) width = width * 10 + (fixed.at(p).unicode() - '0');
        ++p;
    }
    Width = short(width > 32767 ? 32767 : width);
    p = ParseTitleAlignment(fixed, p);
    p = ParseDataAlignment(fixed, p);
    p = ParseFormat(fixed, p);
    if (p < fixed.size() && fixed.at(p) == QLatin1Char('#')) {
        ++p;
        long unit = 0;
        while (p < fixed.size() && fixed.at(p).unicode() >= '0' && fixed.at(p).unicode() <= '9') {
            if (unit < 100000) unit = unit * 10 + (fixed.at(p).unicode() - '0');
            ++p;
        }
        Lines[1].SetChosenUnit(short(unit > 32767 ? 32767 : unit));
    }
    UserDefined = false;
    if (rest.isEmpty()) return;
    // The user-defined part: two titles, then a factor and an offset. A part that does not read back so (a
    // title that held the separator, a number that is none) is left out: the column keeps its template
    // titles rather than making the table fail to open.
    QString titles[2];
    titles[0] = NextToken(rest, LayoutSeparator);
    titles[1] = NextToken(rest, LayoutSeparator);
    float factor = UserFactor;
    float offset = UserOffset;
    if (!rest.isEmpty()) {
        const QString f = NextToken(rest, LayoutSeparator);
        const QString o = NextToken(rest, LayoutSeparator);
        if (!rest.isEmpty()) return;
        try {
            factor = ParseStoredNumber(f, false);
            offset = ParseStoredNumber(o, true);
        } catch (const Exception&) {
            return;
        }
    }
    UserDefined = true;
    UserTitles[0] = titles[0];
    UserTitles[1] = titles[1];
    UserFactor = factor;
    UserOffset = offset;
}

void TListHeaderFormatCol::SaveToRegistry(Registry& registry) const {
    registry.WriteString(QString::number(ID), RegistryValue());
}

void TListHeaderFormatCol::LoadFromRegistry(Registry& registry) {
    if (const auto value = registry.ReadStringIfExists(QString::number(ID))) ParseRegistryValue(*value);
}

void TListHeaderFormat::SaveLayoutToRegistry(const QString& programKey, const QString& layoutName) const {
    Registry reg;
    if (!OpenLayoutKey(reg, programKey, layoutName)) return;
    QStringList ids;
    for (short p = 0; p < ColumnCount; ++p)
        if (const TListHeaderFormatCol* col = GetColumn(p)) ids << QString::number(col->ID);
    reg.WriteString(QStringLiteral("Order"), ids.join(QLatin1Char(',')));
    for (short p = 0; p < ColumnCount; ++p)
        if (const TListHeaderFormatCol* col = GetColumn(p)) col->SaveToRegistry(reg);
    reg.CloseKey();
}

void TListHeaderFormat::LoadLayoutFromRegistry(const QString& programKey, const QString& layoutName) {
    Registry reg;
    if (!OpenLayoutKey(reg, programKey, layoutName)) return;
    if (const auto order = reg.ReadStringIfExists(QStringLiteral("Order"))) {
        // Numbers as wcstol reads them, one "," skipped after each; each column is placed once, so the order
        // stays a permutation whatever the value holds.
        QList<bool> placed(Columns.size(), false);
        QList<short> result;
        const QString& text = *order;
        qsizetype p = 0;
        while (p < text.size()) {
            while (p < text.size() && text.at(p).isSpace()) ++p;
            const qsizetype start = p;
            bool negative = false;
            if (p < text.size() && (text.at(p) == QLatin1Char('-') || text.at(p) == QLatin1Char('+'))) {
                negative = text.at(p) == QLatin1Char('-');
                ++p;
            }
            long n = 0;
            const qsizetype digits = p;
            while (p < text.size() && text.at(p).unicode() >= '0' && text.at(p).unicode() <= '9') {
                if (n < 100000) n = n * 10 + (text.at(p).unicode() - '0');
                ++p;
            }
            if (p == digits) {
                // Not a number: wcstol stops here; the rest of the value is not read.
                p = start;
                break;
            }
            if (negative) n = -n;
            for (qsizetype i = 0; i < Columns.size() && i < ColumnCount; ++i) {
                if (!placed[i] && Columns[i].ID == n) {
                    placed[i] = true;
                    result.append(short(i));
                    break;
                }
            }
            if (p < text.size() && text.at(p) == QLatin1Char(',')) ++p;
        }
        for (qsizetype i = 0; i < Columns.size() && i < ColumnCount; ++i)
            if (!placed[i]) result.append(short(i));
        // The first column names the row's item (the catalogue finds its items by it), so it stays first,
        // as the column dialog keeps it.
        result.removeOne(short(0));
        if (ColumnCount > 0) result.prepend(short(0));
        Order = result;
    }
    for (short p = 0; p < ColumnCount; ++p)
        if (TListHeaderFormatCol* col = GetColumn(p)) col->LoadFromRegistry(reg);
    // ... and shown, as the column dialog keeps it.
    if (ColumnCount > 0 && !Columns.isEmpty()) Columns[0].Visible = true;
    reg.CloseKey();
}

bool TListHeaderFormat::DropLayoutOfOtherColumns(const QString& programKey, const QString& layoutName) const {
    if (programKey.isEmpty() || layoutName.isEmpty()) return false;
    Registry reg;
    const QString key = LayoutKey(programKey, layoutName);
    if (!reg.KeyExists(key) || !reg.OpenKey(key, false)) return false;
    const std::optional<QString> order = reg.ReadStringIfExists(QStringLiteral("Order"));
    reg.CloseKey();
    if (!order) return false;
    bool foreign = false;
    for (const QString& token : order->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = token.trimmed().toInt(&ok);
        if (!ok) continue;
        bool known = false;
        for (qsizetype i = 0; i < Columns.size() && i < ColumnCount && !known; ++i) known = Columns[i].ID == id;
        if (!known) foreign = true;
    }
    if (!foreign) return false;
    reg.DeleteKey(key);
    reg.Flush();
    return true;
}
