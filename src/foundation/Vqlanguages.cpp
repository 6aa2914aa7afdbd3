// The language manager: loading of the language folder, the XML and compiled readers, language selection,
// text lookup and placeholder expansion.
//
// Compiled records (fields as in Qzkmemstream.h; records may come in any order and number at their level):
//   top level             16 header: text Id, text IdNumber, text DbId, int32 Charset, uint16 UserInterface,
//                                    uint16 IsDefault (0 no, other values yes)
//                         17 form (nested, ended by 63)   18 string: text key, text value
//                         19 title (nested, ended by 95)  31 end of file
//   in a form             48 name: text   49 property: text id, text value   50 item (nested, ended by 79)
//   in an item            64 header: text Name, text Type   65 property: text id, text value
//   in a title            80 name: text   81 entry: int16 code (low byte column ID, high byte line), text
// An unknown tag is passed over by its length. A file without tag 31, or damaged anywhere, is refused whole:
// after damage inside a nested record there is no telling where the next record starts.
#include "foundation/Vqlanguages.h"

#include "platform/Systemtext.h"

#include "foundation/Compressing.h"
#include "foundation/Qzkmemstream.h"
#include "foundation/Stringtable.h"
#include "foundation/Xmldepth.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

// Loads language files into Languages and answers text lookups from the selected one.
// LoadLanguages reads each file into a fresh TLanguage and keeps it only when its reader succeeds;
// failures gather in problems_ until ReportLoadProblems shows and clears them. Language and
// SecondLanguage point into Languages, and LanguageChoiceGuard sets for a scope which of them is
// wanted. The XML and compiled readers fill the same fields, and SaveCompiled writes the records
// LoadCompiled reads. LangText and InterfaceFormat go through Instance and work with an empty text
// when there is no manager.
TVQLanguages* TVQLanguages::Instance = nullptr;

namespace {
// These numbers are stored in the compiled files, so a changed value no longer matches files
// already written.
enum : uint16_t {
    TagHeader = 16, TagForm = 17, TagString = 18, TagTitle = 19, TagEndOfFile = 31,
    TagFormName = 48, TagFormProperty = 49, TagFormItem = 50, TagEndOfForm = 63,
    TagItemHeader = 64, TagItemProperty = 65, TagEndOfItem = 79,
    TagTitleName = 80, TagTitleEntry = 81, TagEndOfTitle = 95,
};

// A required attribute that is missing drops the element that catches it.
struct MissingAttribute {
    QString where;
};

// Only an absent attribute throws; one that is present but empty passes. The nearest CatchMissing
// up the call chain decides how much is dropped.
QString Required(const QDomElement& e, const QString& name) {
    if (!e.hasAttribute(name))
        throw MissingAttribute{QStringLiteral("line %1: %2/@%3").arg(e.lineNumber()).arg(e.tagName(), name)};
    return e.attribute(name);
}

// Blanks around the number are allowed. A value that is not a whole number is reported exactly
// like a missing attribute.
int RequiredInt(const QDomElement& e, const QString& name) {
    bool ok = false;
    const int v = Required(e, name).trimmed().toInt(&ok);
    if (!ok)
        throw MissingAttribute{QStringLiteral("line %1: %2/@%3").arg(e.lineNumber()).arg(e.tagName(), name)};
    return v;
}

// A missing attribute reads as an empty text and so counts as no.
bool IsYes(const QDomElement& e, const QString& name) {
    return e.attribute(name).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// Fields filled before the throw stay filled, so an object whose load returned false is incomplete
// and must not be kept; the callers here append it only on true. Other kinds of exception pass
// through.
template <typename Body>
bool CatchMissing(Body body, QString* error) {
    try {
        body();
        return true;
    } catch (const MissingAttribute& m) {
        if (error) *error = m.where;
        return false;
    }
}

// Turns a CompiledDataError into false and the byte offset of the damage. Other exceptions pass
// through and end in the handler of LoadLanguages.
template <typename Body>
bool CatchDamage(Body body, qint64* errorOffset) {
    try {
        body();
        return true;
    } catch (const CompiledDataError& e) {
        if (errorOffset) *errorOffset = e.Offset();
        return false;
    }
}

// Reads a nested entry and appends it to list; its damage is the damage of the whole file.
template <typename Entry>
void ReadNested(QList<Entry>& list, QZKMemoryStream& s) {
    Entry entry;
    // Starts as the entry's own position and is overwritten with the place of the damage. Throwing
    // it again carries that exact offset through each outer level up to LoadCompiledFile.
    qint64 offset = s.Position();
    if (!entry.LoadCompiled(s, &offset)) throw CompiledDataError(offset);
    list.append(entry);
}

// Reads the records of one level up to its end tag. read(tag) reads a record it knows and returns true; a
// record it does not know is passed over by its length.
template <typename ReadRecord>
bool ReadRecords(QZKMemoryStream& s, uint16_t endTag, qint64* errorOffset, ReadRecord read) {
    return CatchDamage(
        [&] {
            for (;;) {
                const uint16_t tag = s.ReadUInt16();
                // An end tag stands alone, without a length, so it has to be recognised before a
                // length is read.
                if (tag == endTag) return;
                const uint16_t length = s.ReadUInt16();
                // For a known record the length goes unused: its fields, or the end tag of a
                // nested record, decide where it ends. A branch of read must therefore consume
                // exactly what the matching SaveCompiled wrote, or the next tag is read from the
                // wrong place.
                if (!read(tag)) s.Skip(length);
            }
        },
        errorOffset);
}

// A property record's fields: text id, text value.
void ReadProperty(QZKMemoryStream& s, QStringList& ids, QStringList& values) {
    // Both texts are read before either is appended, so damage between them cannot leave the two
    // lists with different lengths.
    const QString id = s.ReadText();
    const QString value = s.ReadText();
    ids.append(id);
    values.append(value);
}

void WriteProperties(QZKMemoryStream& s, uint16_t tag, const QStringList& ids, const QStringList& values) {
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const qint64 r = s.BeginRecord(tag);
        s.WriteText(ids[i]);
        // value() gives an empty text where values is shorter than ids, so each id still gets a
        // complete record.
        s.WriteText(values.value(i));
        s.EndRecord(r);
    }
}

void ReadProperties(const QDomElement& parent, QStringList& ids, QStringList& values) {
    for (QDomElement p = parent.firstChildElement(QStringLiteral("property")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("property"))) {
        // A property lacking an attribute is not passed over on its own: the throw ends the
        // LoadXML of the form or form item around it.
        const QString id = Required(p, QStringLiteral("id"));
        const QString value = Required(p, QStringLiteral("value"));
        ids.append(id);
        values.append(value);
    }
}

// "de.xml" gives ".XML", so the case of a file's ending does not matter.
QString Ending(const QString& fileName) { return fileName.right(4).toUpper(); }

// Load problems may have to be reported when no language could be loaded at all, so these messages
// need a built-in English text.
QString TextOr(const char* key, const char* fallback) {
    const QString t = LangText(QString::fromLatin1(key));
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}
}  // namespace

// ---- XML form ----

bool TLanguageFormItem::LoadXML(const QDomElement& element, QString* error) {
    return CatchMissing(
        [&] {
            Name = Required(element, QStringLiteral("name"));
            Type = Required(element, QStringLiteral("type"));
            ReadProperties(element, PropertyIds, PropertyValues);
        },
        error);
}

bool TLanguageForm::LoadXML(const QDomElement& element, QString* error) {
    return CatchMissing(
        [&] {
            Name = Required(element, QStringLiteral("name"));
            ReadProperties(element, PropertyIds, PropertyValues);
            for (QDomElement i = element.firstChildElement(QStringLiteral("formitem")); !i.isNull();
                 i = i.nextSiblingElement(QStringLiteral("formitem"))) {
                TLanguageFormItem item;
                // No error pointer is passed: a damaged item is dropped silently and the form
                // loads without it.
                if (item.LoadXML(i)) Items.append(item);
            }
        },
        error);
}

bool TLanguageTitle::LoadXML(const QDomElement& element, QString* error) {
    return CatchMissing(
        [&] {
            Name = Required(element, QStringLiteral("name"));
            for (QDomElement c = element.firstChildElement(QStringLiteral("columnitem")); !c.isNull();
                 c = c.nextSiblingElement(QStringLiteral("columnitem"))) {
                const int id = RequiredInt(c, QStringLiteral("id"));
                const int row = RequiredInt(c, QStringLiteral("row"));
                // Puts the line, counted from 0, in the high byte and the column ID in the low
                // byte: row 2 with id 5 gives 256 + 5 = 261. A row of 0 gives a high byte of 255,
                // which Apply reads as line -1 and skips.
                Codes.append(static_cast<uint16_t>(((row - 1) * 256 + id) & 0xFFFF));
                Texts.append(c.text());
            }
        },
        error);
}

bool TLanguage::LoadXML(const QDomElement& element, QString* error) {
    return CatchMissing(
        [&] {
            Id = Required(element, QStringLiteral("id"));
            IdNumber = element.attribute(QStringLiteral("idNumber"));
            DbId = element.attribute(QStringLiteral("dbid"));
            IsDefault = IsYes(element, QStringLiteral("default"));
            UserInterface = IsYes(element, QStringLiteral("UserInterface"));
            // A missing Charset is allowed and gives -1, but one that is not a number refuses the
            // whole language.
            Charset = element.hasAttribute(QStringLiteral("Charset")) ? RequiredInt(element, QStringLiteral("Charset"))
                                                                       : -1;
            for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                const QString tag = c.tagName();
                if (tag == QLatin1String("form")) {
                    TLanguageForm form;
                    // A damaged form or title costs only itself; its error is not reported.
                    if (form.LoadXML(c)) Forms.append(form);
                } else if (tag == QLatin1String("title")) {
                    TLanguageTitle title;
                    if (title.LoadXML(c)) Titles.append(title);
                } else if (tag == QLatin1String("strings")) {
                    for (QDomElement i = c.firstChildElement(QStringLiteral("item")); !i.isNull();
                         i = i.nextSiblingElement(QStringLiteral("item"))) {
                        const QString key = Required(i, QStringLiteral("id"));
                        // Unlike a damaged form, a string item without id or value throws out of
                        // this loop and refuses the whole language.
                        Strings.insert(key, Required(i, QStringLiteral("value")));
                    }
                }
            }
        },
        error);
}

// ---- compiled form ----

bool TLanguageFormItem::LoadCompiled(QZKMemoryStream& s, qint64* errorOffset) {
    return ReadRecords(s, TagEndOfItem, errorOffset, [&](uint16_t tag) {
        if (tag == TagItemHeader) {
            Name = s.ReadText();
            Type = s.ReadText();
        } else if (tag == TagItemProperty) {
            ReadProperty(s, PropertyIds, PropertyValues);
        } else {
            // false makes ReadRecords skip the record by its length, so records of a later kind
            // can be added without upsetting this reader.
            return false;
        }
        return true;
    });
}

bool TLanguageForm::LoadCompiled(QZKMemoryStream& s, qint64* errorOffset) {
    return ReadRecords(s, TagEndOfForm, errorOffset, [&](uint16_t tag) {
        if (tag == TagFormName) {
            Name = s.ReadText();
        } else if (tag == TagFormProperty) {
            ReadProperty(s, PropertyIds, PropertyValues);
        } else if (tag == TagFormItem) {
            // The item reads up to and including its own end tag, which leaves the stream at the
            // next record of the form.
            ReadNested(Items, s);
        } else {
            return false;
        }
        return true;
    });
}

bool TLanguageTitle::LoadCompiled(QZKMemoryStream& s, qint64* errorOffset) {
    return ReadRecords(s, TagEndOfTitle, errorOffset, [&](uint16_t tag) {
        if (tag == TagTitleName) {
            Name = s.ReadText();
        } else if (tag == TagTitleEntry) {
            const uint16_t code = s.ReadUInt16();
            const QString text = s.ReadText();
            Codes.append(code);
            Texts.append(text);
        } else {
            return false;
        }
        return true;
    });
}

bool TLanguage::LoadCompiled(QZKMemoryStream& s, qint64* errorOffset) {
    return ReadRecords(s, TagEndOfFile, errorOffset, [&](uint16_t tag) {
        switch (tag) {
        case TagHeader:
            // The fields carry no names in the file, so this order and these widths must stay the
            // same as in SaveCompiled.
            Id = s.ReadText();
            IdNumber = s.ReadText();
            DbId = s.ReadText();
            Charset = s.ReadInt32();
            UserInterface = s.ReadUInt16() != 0;
            IsDefault = s.ReadUInt16() != 0;
            return true;
        case TagForm:
            ReadNested(Forms, s);
            return true;
        case TagString: {
            // The key is read in a statement of its own: C++ does not fix the order in which the
            // arguments of one call are evaluated, so two reads inside insert could swap key and
            // value.
            const QString key = s.ReadText();
            Strings.insert(key, s.ReadText());
            return true;
        }
        case TagTitle:
            ReadNested(Titles, s);
            return true;
        default:
            return false;
        }
    });
}

void TLanguageFormItem::SaveCompiled(QZKMemoryStream& s) const {
    const qint64 item = s.BeginRecord(TagFormItem);
    const qint64 r = s.BeginRecord(TagItemHeader);
    s.WriteText(Name);
    s.WriteText(Type);
    s.EndRecord(r);
    WriteProperties(s, TagItemProperty, PropertyIds, PropertyValues);
    // Closes the outer record, which encloses the header and the properties, with the tag that the
    // item's LoadCompiled stops at.
    s.EndRecord(item, TagEndOfItem);
}

void TLanguageForm::SaveCompiled(QZKMemoryStream& s) const {
    const qint64 form = s.BeginRecord(TagForm);
    const qint64 r = s.BeginRecord(TagFormName);
    s.WriteText(Name);
    s.EndRecord(r);
    WriteProperties(s, TagFormProperty, PropertyIds, PropertyValues);
    // Items are written inside the form's record, before it is closed, since the form's reader is
    // the one that knows their tag.
    for (const TLanguageFormItem& item : Items) item.SaveCompiled(s);
    s.EndRecord(form, TagEndOfForm);
}

void TLanguageTitle::SaveCompiled(QZKMemoryStream& s) const {
    const qint64 title = s.BeginRecord(TagTitle);
    qint64 r = s.BeginRecord(TagTitleName);
    s.WriteText(Name);
    s.EndRecord(r);
    for (qsizetype i = 0; i < Codes.size(); ++i) {
        r = s.BeginRecord(TagTitleEntry);
        s.WriteUInt16(Codes[i]);
        // Codes sets the number of entries; a code without a text is written with an empty one.
        s.WriteText(Texts.value(i));
        s.EndRecord(r);
    }
    s.EndRecord(title, TagEndOfTitle);
}

void TLanguage::SaveCompiled(QZKMemoryStream& s) const {
    qint64 r = s.BeginRecord(TagHeader);
    s.WriteText(Id);
    s.WriteText(IdNumber);
    s.WriteText(DbId);
    s.WriteInt32(Charset);
    s.WriteUInt16(UserInterface ? 1 : 0);
    s.WriteUInt16(IsDefault ? 1 : 0);
    s.EndRecord(r);
    for (const TLanguageForm& form : Forms) form.SaveCompiled(s);
    for (auto it = Strings.cbegin(); it != Strings.cend(); ++it) {
        r = s.BeginRecord(TagString);
        s.WriteText(it.key());
        s.WriteText(it.value());
        s.EndRecord(r);
    }
    for (const TLanguageTitle& title : Titles) title.SaveCompiled(s);
    // Written as a bare tag without a length, as ReadRecords expects; without it the file would be
    // refused as damaged.
    s.WriteUInt16(TagEndOfFile);
}

// ---- lookups of one language ----

QLocale TLanguage::QtLocale() const {
    // Language code numbers: the primary language in the low 10 bits, the country in the bits above.
    static const QHash<int, const char*> kLocales = {
        {0x0405, "cs"}, {0x0406, "da"}, {0x0407, "de"}, {0x0408, "el"}, {0x0409, "en"}, {0x0809, "en_GB"},
        {0x040A, "es"}, {0x0C0A, "es"}, {0x040B, "fi"}, {0x040C, "fr"}, {0x040E, "hu"}, {0x0410, "it"},
        {0x0411, "ja"}, {0x0413, "nl"}, {0x0414, "nb"}, {0x0415, "pl"}, {0x0416, "pt_BR"}, {0x0816, "pt"},
        {0x0418, "ro"}, {0x0419, "ru"}, {0x041A, "hr"}, {0x041B, "sk"}, {0x041D, "sv"}, {0x041F, "tr"},
        {0x0422, "uk"}, {0x0424, "sl"}, {0x081A, "sr"}, {0x0402, "bg"}, {0x0804, "zh_CN"}, {0x0404, "zh_TW"},
    };
    bool ok = false;
    // IdNumber is read as decimal: "1038" is 0x040E and gives the locale "hu".
    const int number = IdNumber.trimmed().toInt(&ok);
    if (ok) {
        if (const char* name = kLocales.value(number)) return QLocale(QString::fromLatin1(name));
        // An unlisted country falls back to the main entry of its language: 0x0C07 has 7 in its
        // low 10 bits, which becomes 0x0407 and gives "de".
        if (const char* name = kLocales.value((number & 0x3FF) | 0x0400)) return QLocale(QString::fromLatin1(name));
    }
    const QString id = Id.trimmed();
    if (!id.isEmpty()) {
        for (const QLocale& l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            if (l.language() == QLocale::C) continue;
            // Id may be the language's own name or its English one, so "magyar" and "Hungarian"
            // both match. The result is built from the language alone, not from the country of the
            // locale that happened to match.
            if (id.compare(l.nativeLanguageName(), Qt::CaseInsensitive) == 0 ||
                id.compare(QLocale::languageToString(l.language()), Qt::CaseInsensitive) == 0)
                return QLocale(l.language());
        }
    }
    // Neither number nor name matched, so numbers and dates follow the neutral C locale.
    return QLocale::c();
}

// Replaces each key between two "#" by its text in this language. If ID_A stands for "kPa", "in
// #ID_A#, \#3" becomes "in kPa, #3". transform, when given, is applied to the looked-up texts
// only, so markup around the keys stays as it is.
QString TLanguage::ExpandText(const QString& text, QString (*transform)(const QString&)) const {
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        const qsizetype hash = text.indexOf(QLatin1Char('#'), pos);
        if (hash < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        // Comparing with pos and not with 0 keeps a backslash that was already consumed from
        // escaping this "#".
        if (hash > pos && text[hash - 1] == QLatin1Char('\\')) {
            // "\#" is a literal "#".
            out += QStringView(text).mid(pos, hash - 1 - pos);
            out += QLatin1Char('#');
            pos = hash + 1;
            continue;
        }
        out += QStringView(text).mid(pos, hash - pos);
        // A backslash has no meaning inside a key; the very next "#" closes it.
        const qsizetype close = text.indexOf(QLatin1Char('#'), hash + 1);
        if (close < 0) {
            // An opening "#" without its closing one is dropped.
            out += QStringView(text).mid(hash + 1);
            break;
        }
        const QString value = GetString(text.mid(hash + 1, close - hash - 1));
        // The value is not expanded again, so a text that mentions its own key cannot cause an
        // endless loop.
        out += transform ? transform(value) : value;
        pos = close + 1;
    }
    return out;
}

void TLanguageTitle::Apply(ColumnTitleTarget& format) const {
    const int rows = format.TitleRowCount();
    const int columns = format.TitleColumnCount();
    for (qsizetype i = 0; i < Codes.size() && i < Texts.size(); ++i) {
        const int columnId = Codes[i] & 0xFF;
        // The high byte is taken as signed, so 128 to 255 become negative and are skipped together
        // with lines the format does not have.
        const int line = static_cast<int8_t>(Codes[i] >> 8);
        if (line < 0 || line >= rows) continue;
        // The search does not stop at the first hit: several columns with the same ID all get the
        // text.
        for (int c = 0; c < columns; ++c)
            if (format.TitleColumnId(c) == columnId) format.SetTitleLine(c, line, Texts[i]);
    }
}

void TLanguage::TranslateTitle(ColumnTitleTarget& format, const QString& formatName) const {
    for (const TLanguageTitle& title : Titles) {
        if (title.Name == formatName) {
            // The first title of that name is the one applied; with none, the format keeps the
            // titles it has.
            title.Apply(format);
            return;
        }
    }
}

const TLanguageForm* TLanguage::FindForm(const QString& formName) const {
    for (const TLanguageForm& form : Forms)
        if (form.Name == formName) return &form;
    return nullptr;
}

// ---- the manager ----

TVQLanguages::TVQLanguages() : previous_(Instance) {
    // previous_ already holds the former manager, so managers nest: destroying the newest one
    // first brings the one before it back.
    Instance = this;
    // The platform layer's messages (file errors, sizes) come from the language files too, in the language of
    // the user interface even while a report is made in the second language.
    SetPlatformTextFormatter([](const QString& key, const QStringList& args) { return InterfaceFormat(key, args); });
}

TVQLanguages::~TVQLanguages() {
    if (Instance == this) Instance = previous_;
}

QString TVQLanguages::DefaultLanguageMask() {
    const QString programDir = QCoreApplication::applicationDirPath();
    // The folder beside the program has precedence. If neither folder exists, the mask still names
    // this one and the listing simply finds nothing.
    QString dir = programDir + QStringLiteral("/languages");
    if (!QDir(dir).exists()) {
        // The installed layout: <prefix>/bin/vistrel and <prefix>/share/vistrel/languages.
        const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/vistrel/languages"));
        if (QDir(installed).exists()) dir = installed;
    }
    // The last character is open so that .xml, .xmc and .xmd files are all listed; LoadLanguages
    // sorts them out by their endings.
    return dir + QStringLiteral("/*.xm?");
}

bool TVQLanguages::LoadCompiledFile(const QString& fileName, TLanguage& language) {
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(fileName, MaxLanguageFileSize);
    } catch (const Exception& e) {
        problems_.append({fileName, LanguageLoadProblem::Unreadable, e.Message()});
        return false;
    }
    QZKMemoryStream stream(std::move(bytes));
    qint64 offset = 0;
    if (language.LoadCompiled(stream, &offset)) return true;
    // The detail is the bare offset, because LoadProblemsMessage puts it into the %1 of its text.
    problems_.append({fileName, LanguageLoadProblem::CompiledDamaged, QString::number(offset)});
    return false;
}

bool TVQLanguages::LoadXmlFile(const QString& fileName, QDomDocument& document, bool& packed,
                               const LanguageFileKey* keys, int keyCount) {
    const QString ending = Ending(fileName);
    packed = ending == QLatin1String(".XMC");
    // Enciphered files need a key table that this program never has; other endings are not languages.
    if (ending != QLatin1String(".XML") && !packed) return false;
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(fileName, MaxLanguageFileSize);
    } catch (const Exception& e) {
        problems_.append({fileName, LanguageLoadProblem::Unreadable, e.Message()});
        return false;
    }
    if (packed) {
        try {
            // After this both endings hold plain XML, so the nesting check and the parser below
            // serve packed and unpacked files alike.
            bytes = Compressing::Unpack(bytes, MaxPackedLanguageSize);
        } catch (const Exception& e) {
            problems_.append({fileName, LanguageLoadProblem::PackedDamaged, e.Message()});
            return false;
        }
    }
    try {
        // Has to come before setContent, which would otherwise build the tree whatever its depth.
        CheckXmlNesting(bytes, fileName);
    } catch (const Exception& e) {
        problems_.append({fileName, LanguageLoadProblem::NotWellFormed, e.Message()});
        return false;
    }
    QString message;
    int line = 0, column = 0;
    if (!document.setContent(bytes, &message, &line, &column)) {
        problems_.append({fileName, LanguageLoadProblem::NotWellFormed,
                          QStringLiteral("%1:%2: %3").arg(line).arg(column).arg(message)});
        // The document belongs to the caller and is used again for the next file, so nothing of
        // this one may remain in it.
        document.clear();
        return false;
    }
    return true;
}

void TVQLanguages::LoadLanguages(QDomDocument& document, const QString& mask, const LanguageFileKey* keys,
                                 int keyCount) {
    const QFileInfo maskInfo(mask);
    const QDir dir = maskInfo.dir();
    // Sorted by name so that the order within each pass does not depend on the file system.
    QStringList names;
    for (const QString& name : dir.entryList({maskInfo.fileName()}, QDir::Files, QDir::Name))
        names.append(dir.filePath(name));

    // Pass 1: compiled files, from the last name to the first.
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (Ending(names[i]) != QLatin1String(".XMD")) continue;
        try {
            TLanguage language;
            if (LoadCompiledFile(names[i], language)) {
                // Compiled languages enter the list before those of pass 2. SetLanguage takes the
                // first match, so a compiled file wins over an XML file with the same Id.
                Languages.push_back(std::move(language));
                // Going from last to first keeps the indexes still to be visited valid after a
                // removal. A compiled file that failed stays in names, but LoadXmlFile turns its
                // ending down in pass 2.
                names.removeAt(i);
            }
        } catch (const std::exception& e) {
            problems_.append({names[i], LanguageLoadProblem::CompiledDamaged, QString::fromUtf8(e.what())});
        }
    }
    // Pass 2: the XML family, in listing order. A damaged file is passed over; the later files still load.
    for (const QString& name : names) {
        try {
            bool packed = false;
            if (!LoadXmlFile(name, document, packed, keys, keyCount)) continue;
            TLanguage language;
            QString error;
            if (language.LoadXML(document.documentElement(), &error)) {
                // The language still loads and can serve as second language, since
                // SetSecondLanguage does not test UserInterface; SetLanguage no longer finds it.
                if (PackedOnlyForInterface && !packed) language.UserInterface = false;
                Languages.push_back(std::move(language));
            } else {
                problems_.append({name, LanguageLoadProblem::Malformed, error});
            }
        } catch (const std::exception& e) {
            problems_.append({name, LanguageLoadProblem::Unreadable, QString::fromUtf8(e.what())});
        }
        // Releases the tree before the next file is read. The continue above may skip this,
        // because LoadXmlFile has left no tree behind when it returns false.
        document.clear();
    }
}

QString TVQLanguages::LoadProblemsMessage() const {
    if (problems_.isEmpty()) return QString();
    QStringList lines;
    lines << TextOr("IDS_LANGFILESSKIPPED", "These language files could not be loaded and were skipped:");
    for (const LanguageLoadProblem& p : problems_) {
        QString what;
        switch (p.kind) {
        case LanguageLoadProblem::Unreadable: what = TextOr("IDS_LANGFILEUNREADABLE", "cannot be read"); break;
        case LanguageLoadProblem::NotWellFormed: what = TextOr("IDS_LANGFILENOTXML", "not well-formed XML"); break;
        case LanguageLoadProblem::Malformed:
            what = TextOr("IDS_LANGFILEMALFORMED", "a required attribute is missing or wrong");
            break;
        case LanguageLoadProblem::PackedDamaged: what = TextOr("IDS_LANGFILEPACKED", "damaged packed data"); break;
        case LanguageLoadProblem::CompiledDamaged:
            what = TextOr("IDS_LANGFILECOMPILED", "damaged compiled data at byte %1");
            break;
        }
        // Gives lines such as "hu.xmd: damaged compiled data at byte 1200"; the other kinds put
        // their detail in brackets after the text.
        QString line = QFileInfo(p.fileName).fileName() + QStringLiteral(": ");
        if (p.kind == LanguageLoadProblem::CompiledDamaged)
            line += FillText(what, {p.detail});
        else
            line += what + QStringLiteral(" (") + p.detail + QLatin1Char(')');
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void TVQLanguages::ReportLoadProblems() {
    const QString message = LoadProblemsMessage();
    // Cleared only after the message has been built from it, so a second call shows nothing unless
    // new problems have come up.
    problems_.clear();
    if (!message.isEmpty()) ShowMessageBox(message, MessageBoxFlags::IconWarning);
}

// Searches three times over the whole list, so an Id match further down beats an IdNumber match
// higher up, and both beat the default. Language ends up null when no interface language fits any
// of these.
void TVQLanguages::SetLanguage(const QString& name) {
    Language = nullptr;
    for (TLanguage& l : Languages)
        if (l.UserInterface && l.Id == name) return void(Language = &l);
    for (TLanguage& l : Languages)
        if (l.UserInterface && l.IdNumber == name) return void(Language = &l);
    for (TLanguage& l : Languages)
        if (l.UserInterface && l.IsDefault) return void(Language = &l);
}

QString TVQLanguages::GetLanguage() const { return Language ? Language->Id : QString(); }

void TVQLanguages::SetSecondLanguage(const QString& name) {
    // An unknown name leaves the second language equal to the first, so SetLanguage should run
    // before this. A later SetLanguage does not move SecondLanguage along.
    SecondLanguage = Language;
    for (TLanguage& l : Languages)
        if (l.Id == name) return void(SecondLanguage = &l);
    for (TLanguage& l : Languages)
        if (l.IdNumber == name) return void(SecondLanguage = &l);
}

QString TVQLanguages::GetSecondLanguage() const { return SecondLanguage ? SecondLanguage->Id : QString(); }

QStringList TVQLanguages::GetLanguageList(bool onlyUserInterface) const {
    QStringList list;
    for (const TLanguage& l : Languages)
        if (!onlyUserInterface || l.UserInterface) list.append(l.Id);
    return list;
}

QString TVQLanguages::GetText(const QString& key) const {
    const TLanguage* l = ActiveLanguage();
    return l ? l->GetString(key) : QString();
}

QString TVQLanguages::InterfaceText(const QString& key) const {
    // Language comes first whatever a LanguageChoiceGuard has set; ActiveLanguage is asked only
    // while no interface language is selected.
    const TLanguage* l = Language ? Language : ActiveLanguage();
    return l ? l->GetString(key) : QString();
}

QString TVQLanguages::GetText(const QString& prefix, int number) const {
    return GetText(prefix + QString::number(number));
}

QString TVQLanguages::GetResourceText(int id, QString (*transform)(const QString&)) const {
    // The resource template is the same for all languages; only the keys inside it are filled from
    // the active one.
    return ExpandText(LoadResourceString(id), transform);
}

QString TVQLanguages::ExpandText(const QString& text, QString (*transform)(const QString&)) const {
    const TLanguage* l = ActiveLanguage();
    // Without a language the text comes back unexpanded, its "#" signs included.
    return l ? l->ExpandText(text, transform) : text;
}

void TVQLanguages::TranslateTitle(ColumnTitleTarget& format, const QString& formatName) const {
    if (const TLanguage* l = ActiveLanguage()) l->TranslateTitle(format, formatName);
}

void TVQLanguages::SetTextForTest(const QString& key, const QString& text) {
    // A reference to the member pointer itself, so the assignment below also selects the newly
    // made language.
    TLanguage*& active = useSecondLanguage_ ? SecondLanguage : Language;
    if (!active) {
        Languages.emplace_back();
        Languages.back().Id = QStringLiteral("Test");
        Languages.back().UserInterface = true;
        active = &Languages.back();
    }
    active->Strings.insert(key, text);
}

LanguageChoiceGuard::LanguageChoiceGuard(bool second) : languages_(TVQLanguages::Instance) {
    if (!languages_) return;
    // The former choice is kept and not assumed to be false, so guards can be nested.
    saved_ = languages_->useSecondLanguage_;
    languages_->useSecondLanguage_ = second;
}

LanguageChoiceGuard::~LanguageChoiceGuard() {
    // The manager may have been destroyed or replaced during the scope. Comparing it with Instance
    // first avoids writing through a pointer to a manager that is gone.
    if (languages_ && TVQLanguages::Instance == languages_) languages_->useSecondLanguage_ = saved_;
}

// ---- free helpers ----

QString LangText(const QString& key) {
    return TVQLanguages::Instance ? TVQLanguages::Instance->GetText(key) : QString();
}

QString LangText(const QString& prefix, int number) { return LangText(prefix + QString::number(number)); }

QString InterfaceFormat(const QString& key, const QStringList& args) {
    return FillText(TVQLanguages::Instance ? TVQLanguages::Instance->InterfaceText(key) : QString(), args);
}

// Fills numbered and C-style placeholders from one list. With the arguments "a" and "b", "%2 of
// %1, %s" gives "b of a, a", because %s counts through the list on its own, independent of the
// numbered ones. Inserted arguments are not searched for placeholders again.
QString FillText(const QString& text, const QStringList& args) {
    QString out;
    out.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A "%" as the last character has nothing after it to examine and is copied like any
        // other.
        if (c != QLatin1Char('%') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar d = text[i + 1];
        if (d == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (d >= QLatin1Char('1') && d <= QLatin1Char('9') && d.unicode() - '1' < args.size()) {
            // Just one digit is read, so "%10" gives the first argument followed by "0".
            out += args[d.unicode() - '1'];
            ++i;
        } else if ((d == QLatin1Char('s') || d == QLatin1Char('d') || d == QLatin1Char('i') || d == QLatin1Char('u')) &&
                   next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            // Copies only the "%"; the next pass copies the character after it. A placeholder
            // without an argument therefore stays visible in the result, such as a second "%s"
            // with one argument.
            out += c;
        }
    }
    return out;
}

QString LangFormat(const QString& key, const QStringList& args) { return FillText(LangText(key), args); }
