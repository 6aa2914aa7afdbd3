// Device database XML: parser with language tracking, language filter and macros (see the header).
#include "devicedb/Devicedbxml.h"

#include "platform/Numberformat.h"

#include <cmath>

#include "devicedb/Devicedbtext.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

// Reads device XML with a language stack beside the base parser, filters elements by language,
// expands macros and converts numbers. Next keeps the stack in step with the open elements, and
// LanguageMatches relies on it. ExpandMacros applies the two lists below, which are shared by all
// parsers; ReadGlobalMacros refills the second.
QList<TXMLMacroItem> ItemMacros;
QList<TXMLMacroItem> GlobalMacros;

bool TDeviceXmlParser::Next() {
    if (popPending_) {
        if (!languages_.isEmpty()) languages_.removeLast();
        popPending_ = false;
    }
    if (!TQZKXmlParser::Next()) return false;
    if (IsStartTag()) languages_.append(Attribute(QStringLiteral("Language")));
    if (IsEndTag()) popPending_ = true;  // the closing element's language stays readable until the next part
    return true;
}

bool TDeviceXmlParser::SkipElement() {
    if (!IsStartTag()) return true;
    const int depth = Depth();
    // Comparing the depth keeps a nested element of the same name from ending the skip early. The
    // parser is left on the closing tag.
    while (Next())
        if (IsEndTag() && Depth() == depth) return true;
    return false;
}

QString TDeviceXmlParser::ElementLanguage() const {
    if (IsStartTag() || IsEmptyElementTag()) return Attribute(QStringLiteral("Language"));
    // In content and on an end tag the innermost open element counts; the languages of enclosing
    // elements are not consulted.
    return languages_.isEmpty() ? QString() : languages_.last();
}

bool LanguageMatches(const TDeviceXmlParser& parser) {
    const QString language = parser.ElementLanguage();
    return language.isEmpty() || language == QLatin1String("any") ||
           language == LangText(QStringLiteral("IDS_DEVICEDBLANGUAGE"));
}

bool ReadMacro(TXMLMacroItem& macro, TDeviceXmlParser& parser) {
    if (!LanguageMatches(parser)) return false;
    macro.ID = parser.Attribute(QStringLiteral("ID"));
    const QString name = parser.Name();
    while (parser.Next()) {
        if (parser.IsContent() && parser.Name() == name) macro.Text = parser.Text();
        if (parser.IsEndTag(name)) return true;
    }
    return false;
}

void ReadGlobalMacros(TDeviceXmlParser& parser) {
    const QString element = parser.Name();
    // Cleared before the test for an empty element, so that an empty one also removes the old
    // macros.
    GlobalMacros.clear();
    if (parser.IsEmptyElementTag()) return;
    while (parser.Next()) {
        if (parser.IsStartTag(QStringLiteral("Macro"))) {
            TXMLMacroItem macro;
            if (ReadMacro(macro, parser)) GlobalMacros.append(macro);
        } else if (parser.IsEndTag(element)) {
            return;
        }
    }
}

QString ReplaceMacro(const QString& text, const TXMLMacroItem& macro) {
    // An empty ID would be found at position 0 again and again, up to the limit.
    if (macro.ID.isEmpty()) return text;
    QString out = text;
    int count = 0;
    // Each search starts again at the front, so an ID brought in by a replacement is expanded too.
    // With "$X$" standing for "7", "a$X$b$X$" becomes "a7b$X$", then "a7b7"; a replacement holding
    // "$X$" itself runs into the limit.
    for (qsizetype at = out.indexOf(macro.ID); at >= 0; at = out.indexOf(macro.ID)) {
        if (++count > kMaxMacroReplacements)
            throw Exception(DeviceDBMessage(QStringLiteral("IDS_XMLMACROLOOP"),
                                            QStringLiteral("The macro \"%s\" brings its own name back in its replacement; it is not expanded."),
                                            {macro.ID}));
        out.replace(at, macro.ID.size(), macro.Text);
    }
    return out;
}

QString ExpandMacros(const QString& text) {
    QString out = text;
    // Item macros go first, so their replacements may contain global macros, but not the other way
    // round.
    for (const auto& m : ItemMacros) out = ReplaceMacro(out, m);
    for (const auto& m : GlobalMacros) out = ReplaceMacro(out, m);
    return out;
}

int32_t XmlContentInteger(const TDeviceXmlParser& parser) {
    bool ok = false;
    // Empty text and values beyond 32 bits, such as 2147483648, fail here like any non-number.
    const int32_t v = parser.Text().toInt(&ok);
    if (!ok)
        throw Exception(DeviceDBMessage(QStringLiteral("IDS_XMLNOTINTEGER"),
                                        QStringLiteral("\"%s\" is not a whole number (element <%s>)."),
                                        {parser.Text(), parser.Name()}));
    return v;
}

QString ExactFloatText(float value) {
    // NaN is unequal even to itself, so the read-back test below could not succeed for it.
    if (!std::isfinite(value)) return FormatGeneral(value, 9);
    // The shortest plain decimal that reads back exactly ("-30", not "-3E1"); the exponent form only where
    // no plain form of at most 9 digits is exact.
    QString shortestExponent;
    // Nine significant digits are enough to tell any two floats apart, so the search can stop
    // there. For 0.1f one digit already reads back exactly.
    for (int digits = 1; digits <= 9; ++digits) {
        const QString text = FormatGeneral(value, digits);
        bool ok = false;
        if (text.toFloat(&ok) != value || !ok) continue;
        if (!text.contains(QLatin1Char('E'))) return text;
        if (shortestExponent.isEmpty()) shortestExponent = text;
    }
    return shortestExponent.isEmpty() ? FormatGeneral(value, 9) : shortestExponent;
}
