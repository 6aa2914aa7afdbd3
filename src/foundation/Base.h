// Small shared services: token cutting, the escaping of texts stored in XML, the search key of point names,
// colour marks of list cells, tree-node item ids, and readers of typed XML attributes. Two program options
// that these services (and the list fonts) depend on are held here and set by the application.
//
// Escapes of stored texts: line feed "\n", carriage return "\r", TAB "\t", backslash "\\".
// Colour marks: a cell text beginning with "\red", "\green" or "\blue" is drawn in that colour; the marks
// are remembered as the colour numbers 1, 2 and 3.
#pragma once
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <cstdint>

// Program option ConvertPointNames: point names are compared and stored by their search key.
void SetConvertPointNames(bool on);
bool ConvertPointNamesOption();
// Program option DialogsScaling: the percentage by which dialogs and list fonts are scaled (default 100).
void SetDialogsScaling(int16_t percent);
int16_t DialogsScalingOption();

// Blanks and control characters (code 32 and below) removed at both ends.
QString TrimText(const QString& text);
QStringView TrimmedView(QStringView text);

// The part of text before the first occurrence of delimiter, trimmed; text becomes the part after it,
// trimmed. Without an occurrence: the whole text untrimmed, and text becomes empty.
QString CutToken(QString& text, const QString& delimiter);
// The part of text before its first character that is one of delimiters; text becomes the part after it.
// Neither is trimmed. Without such a character: the whole text, and text becomes empty.
QString CutAtDelimiter(QString& text, const QString& delimiters);

QString EscapeText(const QString& text);
// A backslash before any other character stays a backslash (and the character is read normally); a
// backslash at the very end stays.
QString UnescapeText(const QString& text);

// Upper case, the Hungarian accented vowels folded to plain letters (Á É Í Ó Ö Ő Ú Ü Ű -> A E I O O O U U U),
// blanks removed: "Őr utca 5" -> "ORUTCA5".
QString SearchKey(const QString& text);
// The name trimmed; its search key when the ConvertPointNames option is on.
QString ConvertPointName(const QString& name);
// "label = value" pairs joined by "; ", each value in the general form with `precision` digits and the
// locale's decimal separator: the one-line description of a device item's size.
QString LabelledValues(const QList<QPair<QString, double>>& values, int precision = 4);
// Compares names as a reader orders them: runs of digits by their number ("W9-2" before "W9-19"), the
// text between them as the locale orders it; negative, zero or positive.
int NaturalCompare(const QString& a, const QString& b);

// The colour number of a leading mark (1 red, 2 green, 3 blue; 0 none); rest receives the text without it.
int ColorMarkOf(const QString& text, QString* rest = nullptr);
QString StringWithoutColor(const QString& text);

// Tree nodes keep an item id in their data; -1 stands for no item.
constexpr int32_t NoId = -1;
int32_t NodeDataToId(const QVariant& data);
QVariant IdToNodeData(int32_t id);
bool IsNoId(int32_t id);
// For trees whose nodes are numbered instead of carrying ids.
int32_t IndexToId(int index);
int IdToIndex(int32_t id);

// Typed XML attribute readers: when the element has no attribute of that name the place keeps its value.
// Numbers go through StoredTextToValue (a number or an expression; the value passes through single
// precision, except a double beyond its range; the formatter's "NAN", "INF" and "-INF" read back)
// and raise its wrong-value or expression error; integers that are not integers, or do not fit, raise the
// wrong-value error.
void ReadXmlFloat(const QDomElement& node, const QString& name, float& value);
void ReadXmlDouble(const QDomElement& node, const QString& name, double& value);
void ReadXmlShort(const QDomElement& node, const QString& name, int16_t& value);
void ReadXmlInt(const QDomElement& node, const QString& name, int32_t& value);
// As ReadXmlInt, for other 32-bit field types (unsigned values, enumerations).
template <typename T>
void ReadXmlLong(const QDomElement& node, const QString& name, T& value) {
    static_assert(sizeof(T) == 4, "a 32-bit field");
    int32_t v = static_cast<int32_t>(value);
    ReadXmlInt(node, name, v);
    value = static_cast<T>(v);
}
void ReadXmlString(const QDomElement& node, const QString& name, QString& value);
// The attribute's text; "" when it is absent.
QString XmlAttributeText(const QDomElement& node, const QString& name);
