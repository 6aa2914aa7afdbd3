// Reading the device database XML: the pull parser of the item readers, the language filter and the text
// macros.
//
// TDeviceXmlParser is TQZKXmlParser that also remembers the Language attribute of every open element, so that
// the language filter answers for a content part too (the content belongs to its enclosing element, whose
// start tag has already passed). Content texts are trimmed, as the device XML writes them indented.
//
// Macros: ItemMacros hold the Macro elements of the item header being read (emptied when the next header
// begins), GlobalMacros those of the last TermaxoDBGlobalMacro element. ExpandMacros applies the item macros,
// then the global ones, each replacing the first occurrence of its ID again and again while one is left. A
// replacement that brings its own ID back would never end: after kMaxMacroReplacements replacements of one
// macro in one text the item fails with a message naming the macro.
#pragma once
#include "foundation/Qzkxmlparser.h"

#include <QList>
#include <QString>

class TDeviceXmlParser : public TQZKXmlParser {
public:
    explicit TDeviceXmlParser(const QByteArray& document) : TQZKXmlParser(document, true) {}

    // Scans to the next part; false at the end of the document.
    bool Next();
    // Skips to the end tag of the current start tag; false when the document ends first.
    bool SkipElement();
    // The trimmed content text.
    QString Text() const { return ContentText().trimmed(); }
    // The Language attribute of the current element: the tag's own, or for content and end tags that of the
    // enclosing (closing) element.
    QString ElementLanguage() const;

private:
    QStringList languages_;  // Language attribute of each open element
    bool popPending_ = false;
};

struct TXMLMacroItem {
    QString ID;
    QString Text;
};

extern QList<TXMLMacroItem> ItemMacros;
extern QList<TXMLMacroItem> GlobalMacros;

inline constexpr int kMaxMacroReplacements = 1000;

// True when the current element has no Language attribute, an empty one, "any", or the data language of the
// program's language (the text of IDS_DEVICEDBLANGUAGE).
bool LanguageMatches(const TDeviceXmlParser& parser);
// On a Macro start tag: reads ID and replacement; false when the language does not match or the document
// ends first.
bool ReadMacro(TXMLMacroItem& macro, TDeviceXmlParser& parser);
// On a TermaxoDBGlobalMacro start tag: replaces GlobalMacros with its Macro elements.
void ReadGlobalMacros(TDeviceXmlParser& parser);
// Raises Exception when the macro keeps bringing its ID back.
QString ReplaceMacro(const QString& text, const TXMLMacroItem& macro);
QString ExpandMacros(const QString& text);

// A number as the device XML writes it: the fewest significant digits (general form, ".") that read back as
// exactly the same 32-bit float.
QString ExactFloatText(float value);

// The content text as a whole number (surrounding blanks allowed); raises Exception naming the element
// otherwise.
int32_t XmlContentInteger(const TDeviceXmlParser& parser);
