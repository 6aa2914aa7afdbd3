// Small shared services; see Base.h.
#include "foundation/Base.h"

#include "platform/Numberformat.h"

#include <QStringList>

#include "foundation/Arithmetic.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

#include <limits>

namespace {
// Text and value helpers shared by the rest of the program, built on two trimming functions that
// token cutting, name conversion and integer parsing also use. Escaping and unescaping are exact
// inverses, so a stored text comes back unchanged. The typed attribute readers write to their
// target only after the text was parsed and checked, so a missing attribute or a raised error
// leaves the old value. The two option values are plain globals of this unit; the point-name
// option decides at each call whether a name is folded to its search key.
bool convertPointNames = false;
int16_t dialogsScaling = 100;

// The marks in the order they are tested.
struct ColorMark {
    const char* mark;
    int number;
};
// No mark is a prefix of another, so at most one can match a text; a new mark that breaks this
// would make the order matter.
constexpr ColorMark kColorMarks[] = {{"\\red", 1}, {"\\green", 2}, {"\\blue", 3}};

[[noreturn]] void RaiseWrongValue(const QString& text) {
    throw Exception(LangText(QStringLiteral("IDS_WRONGVALUE")) + QLatin1Char(' ') + text);
}

// A decimal integer with an optional sign, blanks around it allowed; raises the wrong-value error otherwise.
qint64 IntegerAttribute(const QString& text, qint64 lo, qint64 hi) {
    // Base 10 is fixed, so a text such as "0x10" is refused. An attribute that is present but
    // empty also fails here, unlike an absent one, which the readers never pass on.
    bool ok = false;
    const qint64 v = TrimText(text).toLongLong(&ok, 10);
    // The value is still 64 bits wide here, so 40000 for a 16-bit field is seen as out of range
    // instead of wrapping to -25536 in the caller's cast.
    if (!ok || v < lo || v > hi) RaiseWrongValue(text);
    return v;
}
}  // namespace

void SetConvertPointNames(bool on) { convertPointNames = on; }
bool ConvertPointNamesOption() { return convertPointNames; }
void SetDialogsScaling(int16_t percent) { dialogsScaling = percent; }
int16_t DialogsScalingOption() { return dialogsScaling; }

// The result points into the caller's characters and must not outlive them. For a text of blanks
// only, the first loop runs to the end and the slice is empty.
QStringView TrimmedView(QStringView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32) ++b;
    while (e > b && text[e - 1].unicode() <= 32) --e;
    return text.sliced(b, e - b);
}

QString TrimText(const QString& text) {
    const QStringView trimmed = TrimmedView(text);
    // Nothing to remove: the text itself, shared and not copied.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString CutToken(QString& text, const QString& delimiter) {
    // Searching for an empty delimiter would match at position 0 and cut nothing off, so a caller
    // looping until text is empty would never finish; it counts as not found instead.
    const qsizetype p = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    if (p < 0) {
        QString whole = text;
        text.clear();
        return whole;
    }
    // Both parts are taken from the old text, so this one must be cut before text is overwritten.
    // With ";" the text "a ; b; c" returns "a" and leaves "b; c".
    const QString before = TrimText(text.left(p));
    text = TrimText(text.mid(p + delimiter.size()));
    return before;
}

QString CutAtDelimiter(QString& text, const QString& delimiters) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (delimiters.contains(text[i])) {
            const QString before = text.left(i);
            // Exactly one delimiter is dropped, so neighbouring delimiters give empty tokens:
            // "a;;b" yields "a", then "", then "b".
            text = text.mid(i + 1);
            return before;
        }
    }
    QString whole = text;
    text.clear();
    return whole;
}

QString EscapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        // Doubling the backslash keeps a typed backslash followed by n distinct from an escaped
        // line feed.
        case '\\': out += QLatin1String("\\\\"); break;
        default: out += c;
        }
    }
    return out;
}

QString UnescapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The bound keeps the look-ahead inside the text. Each recognised pair is consumed whole,
        // so an escaped backslash followed by n gives a backslash and an n, not a line feed.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('r')) {
                out += QLatin1Char('\r');
                ++i;
                continue;
            }
            if (n == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString SearchKey(const QString& text) {
    // Matched by position with the plain letters below: the two strings must keep the same length
    // and order. Only capitals are listed because the text is raised to upper case first.
    static const QString accented = QString::fromUtf8("ÁÉÍÓÖŐÚÜŰ");
    static const QString plain = QStringLiteral("AEIOOOUUU");
    const QString upper = text.toUpper();
    QString out;
    out.reserve(upper.size());
    for (const QChar c : upper) {
        // Only the space character is dropped; a TAB inside the text stays in the key.
        if (c == QLatin1Char(' ')) continue;
        const qsizetype k = accented.indexOf(c);
        out += k >= 0 ? plain[k] : c;
    }
    return out;
}

QString ConvertPointName(const QString& name) {
    return convertPointNames ? SearchKey(TrimText(name)) : TrimText(name);
}

// The mark needs no separator after it and is matched case-sensitively: "\red12" gives 1 and the
// rest "12", while "\Red12" gives 0 and the whole text.
int ColorMarkOf(const QString& text, QString* rest) {
    for (const ColorMark& m : kColorMarks) {
        const QLatin1String mark(m.mark);
        if (text.startsWith(mark)) {
            if (rest) *rest = text.mid(mark.size());
            return m.number;
        }
    }
    if (rest) *rest = text;
    return 0;
}

QString StringWithoutColor(const QString& text) {
    QString rest;
    ColorMarkOf(text, &rest);
    return rest;
}

int32_t NodeDataToId(const QVariant& data) {
    bool ok = false;
    const int v = data.toInt(&ok);
    // Data that is unset or not convertible to a number reads as no item.
    return ok ? v : NoId;
}
QVariant IdToNodeData(int32_t id) { return QVariant(id); }
bool IsNoId(int32_t id) { return id == NoId; }
int32_t IndexToId(int index) { return index - 1; }
int IdToIndex(int32_t id) { return id; }

void ReadXmlFloat(const QDomElement& node, const QString& name, float& value) {
    if (node.hasAttribute(name)) value = StoredTextToValue(node.attribute(name), ValueMode::Any);
}

void ReadXmlDouble(const QDomElement& node, const QString& name, double& value) {
    if (node.hasAttribute(name)) value = StoredTextToDouble(node.attribute(name));
}

void ReadXmlShort(const QDomElement& node, const QString& name, int16_t& value) {
    if (node.hasAttribute(name))
        value = static_cast<int16_t>(IntegerAttribute(node.attribute(name), std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max()));
}

void ReadXmlInt(const QDomElement& node, const QString& name, int32_t& value) {
    if (node.hasAttribute(name))
        value = static_cast<int32_t>(IntegerAttribute(node.attribute(name), std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

void ReadXmlString(const QDomElement& node, const QString& name, QString& value) {
    if (node.hasAttribute(name)) value = node.attribute(name);
}

QString XmlAttributeText(const QDomElement& node, const QString& name) { return node.attribute(name); }

// Walks both names in step, splitting each into runs that are all digits or all non-digits, and
// returns at the first pair of runs that differs. A digit run against a text run is compared as
// text.
int NaturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
        // Each run holds at least the character it starts with, so both positions advance on every
        // round.
        qsizetype ei = i, ej = j;
        while (ei < a.size() && a[ei].isDigit() == digitA) ++ei;
        while (ej < b.size() && b[ej].isDigit() == digitB) ++ej;
        const QStringView ra = QStringView(a).mid(i, ei - i), rb = QStringView(b).mid(j, ej - j);
        int c = 0;
        if (digitA && digitB) {
            // Numbers of any length: without leading zeros the longer is larger, else digit by digit.
            qsizetype za = 0, zb = 0;
            while (za + 1 < ra.size() && ra[za] == QLatin1Char('0')) ++za;
            while (zb + 1 < rb.size() && rb[zb] == QLatin1Char('0')) ++zb;
            // The last digit is always kept, so "000" becomes "0" and equals "0". For "2" against
            // "19" the lengths 1 and 2 already decide.
            const QStringView na = ra.mid(za), nb = rb.mid(zb);
            c = na.size() != nb.size() ? (na.size() < nb.size() ? -1 : 1) : na.compare(nb);
        } else {
            c = QString::localeAwareCompare(ra, rb);
        }
        if (c != 0) return c;
        i = ei;
        j = ej;
    }
    // All shared runs were equal, so the name with something left over sorts after the shorter
    // one.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Names that differ only in leading zeros, such as "W09" and "W9", get here; comparing the
    // whole texts gives them an order.
    return QString::localeAwareCompare(a, b);
}

QString LabelledValues(const QList<QPair<QString, double>>& values, int precision) {
    QStringList parts;
    for (const auto& [label, value] : values)
        parts << label + QStringLiteral(" = ") + LocaleDecimals(FormatGeneral(value, precision));
    return parts.join(QStringLiteral("; "));
}
