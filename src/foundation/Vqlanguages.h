// The language manager: the loaded languages, the choice of the user-interface and the second language, text
// lookup by key and the expansion of "#KEY#" placeholders.
//
// Language files live in languages/ beside the executable, matched by "*.xm?" (the ending compares without
// regard to case):
//   .xml  plain XML
//   .xmc  the same XML packed as one LZW code stream (Compressing)
//   .xmd  compiled records (layout in Qzkmemstream.h and Vqlanguages.cpp); read first, so a compiled language
//         stands before every XML language of the same id
//   .xm4  enciphered form; read only with a key table, which this program never has
// The XML form:
//   <Language id="Magyar" idNumber="1038" dbid="" default="yes" UserInterface="yes" Charset="238">
//     <strings> <item id="IDS_..." value="..."/> ... </strings>
//     <form name="FormName"> <property id="Caption" value="..."/>
//       <formitem name="ComponentName" type="TButton"> <property id="Caption" value="..."/> </formitem>
//     </form>
//     <title name="FormatName"> <columnitem id="3" row="1">text</columnitem> </title>
//   </Language>
// Missing required attributes drop the file (document element, strings), the form entry (form, its
// properties), the form item (formitem, its properties) or the title entry (title, columnitem).
//
// Form translation needs widgets and lives in foundation/ui/Formtranslation.h.
#pragma once
#include <QDomDocument>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>

class QZKMemoryStream;

// What title translation needs of a column format: its columns' 16-bit IDs, its number of title rows and
// write access to one title line of one column. The column format implements it.
class ColumnTitleTarget {
public:
    virtual ~ColumnTitleTarget() = default;
    virtual int TitleColumnCount() const = 0;
    virtual int TitleRowCount() const = 0;
    virtual int TitleColumnId(int column) const = 0;
    virtual void SetTitleLine(int column, int line, const QString& text) = 0;
};

class TLanguageFormItem {
public:
    QString Name;  // the objectName of a component of the form
    QString Type;  // the class name that chooses how the properties are applied, such as "TButton"
    QStringList PropertyIds;
    QStringList PropertyValues;

    bool LoadXML(const QDomElement& element, QString* error = nullptr);
    // Reads nested records up to the end tag; false (with the offset of the damage) on damaged data.
    bool LoadCompiled(QZKMemoryStream& stream, qint64* errorOffset = nullptr);
    void SaveCompiled(QZKMemoryStream& stream) const;
};

class TLanguageForm {
public:
    QString Name;  // the form's objectName
    QStringList PropertyIds;
    QStringList PropertyValues;
    QList<TLanguageFormItem> Items;

    bool LoadXML(const QDomElement& element, QString* error = nullptr);
    // Reads nested records up to the end tag; false (with the offset of the damage) on damaged data.
    bool LoadCompiled(QZKMemoryStream& stream, qint64* errorOffset = nullptr);
    void SaveCompiled(QZKMemoryStream& stream) const;
};

class TLanguageTitle {
public:
    QString Name;             // the name of a column format
    QList<uint16_t> Codes;    // low byte: column ID 0..255; high byte: title line counted from 0
    QStringList Texts;

    bool LoadXML(const QDomElement& element, QString* error = nullptr);
    // Reads nested records up to the end tag; false (with the offset of the damage) on damaged data.
    bool LoadCompiled(QZKMemoryStream& stream, qint64* errorOffset = nullptr);
    void SaveCompiled(QZKMemoryStream& stream) const;
    void Apply(ColumnTitleTarget& format) const;
};

class TLanguage {
public:
    QString Id;        // the language's name, listed in the language choosers
    QString IdNumber;  // second key of selection
    QString DbId;
    int32_t Charset = -1;  // kept from the file; fonts need no character set under Qt
    bool UserInterface = false;
    bool IsDefault = false;
    QList<TLanguageForm> Forms;
    QMap<QString, QString> Strings;
    QList<TLanguageTitle> Titles;

    QString GetString(const QString& key) const { return Strings.value(key); }
    // text with every "#KEY#" replaced by the key's text, passed through transform when one is given (such
    // as the RTF escaper, for templates that are RTF).
    QString ExpandText(const QString& text, QString (*transform)(const QString&) = nullptr) const;
    // The locale whose translations Qt's own texts (dialog buttons, file dialogs, context menus) take: from
    // IdNumber as a language code number (1038 Hungarian, 1033 English, ...), else from Id as a language's
    // own name ("Magyar", "English", "Deutsch"); C when neither names a language.
    QLocale QtLocale() const;

    // Reads the document element of an XML language file. Returns false and fills error (when given) when
    // the file has to be dropped.
    bool LoadXML(const QDomElement& element, QString* error = nullptr);
    // Reads a compiled language until its end tag. Returns false on damaged data; errorOffset (when given)
    // receives the byte offset where the reading stopped.
    bool LoadCompiled(QZKMemoryStream& stream, qint64* errorOffset = nullptr);
    // Writes the compiled form (used to produce .xmd files).
    void SaveCompiled(QZKMemoryStream& stream) const;
    void TranslateTitle(ColumnTitleTarget& format, const QString& formatName) const;
    const TLanguageForm* FindForm(const QString& formName) const;
};

// One entry of the key table of enciphered files; this program passes none.
struct LanguageFileKey {
    QString suffix;
    uint32_t key = 0;
};

// A language file that loading passed over because it was damaged.
struct LanguageLoadProblem {
    enum Kind { Unreadable, NotWellFormed, Malformed, PackedDamaged, CompiledDamaged };
    QString fileName;
    Kind kind = Unreadable;
    QString detail;  // parser message, missing attribute, or the byte offset of the damage
};

class TVQLanguages {
public:
    TVQLanguages();
    ~TVQLanguages();
    TVQLanguages(const TVQLanguages&) = delete;
    TVQLanguages& operator=(const TVQLanguages&) = delete;

    // The largest XML text a packed (.xmc) file may unpack to; a larger one is passed over with the
    // data-read error. A complete language is a few hundred kilobytes.
    static constexpr qint64 MaxPackedLanguageSize = 32 << 20;
    // A language file on disk larger than this is passed over unread (the program's own are about 100 KB).
    static constexpr qint64 MaxLanguageFileSize = 16 << 20;

    // The one manager of the run (the most recently constructed one that still exists).
    static TVQLanguages* Instance;

    // Every language loaded, in load order; the deque keeps the Language pointers valid as it grows.
    std::deque<TLanguage> Languages;
    TLanguage* Language = nullptr;        // the user-interface language
    TLanguage* SecondLanguage = nullptr;  // the language of reports, printing and exports
    // While true, a language read from a plain .xml file is stored as not offered for the user interface.
    bool PackedOnlyForInterface = true;

    // While true, lookups answer from SecondLanguage. Set it through SecondLanguageGuard only.
    bool UseSecondLanguage() const { return useSecondLanguage_; }

    // Loads every file that mask (folder + "/" + wildcard pattern) finds. Never raises: a damaged file is
    // passed over, the others are loaded, and the problem is kept in LoadProblems().
    void LoadLanguages(QDomDocument& document, const QString& mask, const LanguageFileKey* keys = nullptr,
                       int keyCount = 0);
    // languages/*.xm? beside the executable (where the build copies them), else in the installed layout's
    // share/vistrel/languages.
    static QString DefaultLanguageMask();
    bool LoadCompiledFile(const QString& fileName, TLanguage& language);
    // Loads one XML-family file into document; packed tells whether it came out of the LZW decoder.
    bool LoadXmlFile(const QString& fileName, QDomDocument& document, bool& packed,
                     const LanguageFileKey* keys = nullptr, int keyCount = 0);

    const QList<LanguageLoadProblem>& LoadProblems() const { return problems_; }
    // The one message that lists every skipped file, in the active language; "" when nothing was skipped.
    QString LoadProblemsMessage() const;
    // Shows LoadProblemsMessage() once in a warning box (call after the languages were chosen) and forgets
    // the problems, so that they are reported only once.
    void ReportLoadProblems();

    void SetLanguage(const QString& name);
    QString GetLanguage() const;
    void SetSecondLanguage(const QString& name);
    QString GetSecondLanguage() const;
    QStringList GetLanguageList(bool onlyUserInterface) const;

    // The active language: SecondLanguage while UseSecondLanguage(), else Language.
    const TLanguage* ActiveLanguage() const { return useSecondLanguage_ ? SecondLanguage : Language; }
    // The text of key in the active language; "" when the key or the language is missing.
    QString GetText(const QString& key) const;
    // A numbered text: the prefix (ending in "+") followed by the decimal number, as "IDS_PRINTCATEGORY+3".
    QString GetText(const QString& prefix, int number) const;
    // The text of key in the user-interface language, also while lookups answer from the second language:
    // for messages to the user that may arise while a report or a clipboard transfer is being made.
    QString InterfaceText(const QString& key) const;
    // The string-table text id with its "#KEY#" placeholders expanded from the active language.
    QString GetResourceText(int id, QString (*transform)(const QString&) = nullptr) const;
    QString ExpandText(const QString& text, QString (*transform)(const QString&) = nullptr) const;
    // Replaces title lines of a column format from the active language.
    void TranslateTitle(ColumnTitleTarget& format, const QString& formatName) const;

    // Tests: sets a text in the active language, creating and selecting a language when there is none.
    void SetTextForTest(const QString& key, const QString& text);

private:
    friend class LanguageChoiceGuard;
    bool useSecondLanguage_ = false;
    QList<LanguageLoadProblem> problems_;
    TVQLanguages* previous_ = nullptr;
};

// Chooses the language of text lookups for its lifetime and then restores the state it found, so a nested
// period (a clipboard transfer while a report is being made) does not end the outer one.
class LanguageChoiceGuard {
public:
    LanguageChoiceGuard(const LanguageChoiceGuard&) = delete;
    LanguageChoiceGuard& operator=(const LanguageChoiceGuard&) = delete;

protected:
    explicit LanguageChoiceGuard(bool second);
    ~LanguageChoiceGuard();

private:
    TVQLanguages* languages_;
    bool saved_ = false;
};

// Lookups answer from the second language (reports, printing, exports).
class SecondLanguageGuard : public LanguageChoiceGuard {
public:
    SecondLanguageGuard() : LanguageChoiceGuard(true) {}
};

// Lookups answer from the user-interface language, also inside a period of the second language (a message
// or a file dialog shown while a report is being made speaks to the user).
class InterfaceLanguageGuard : public LanguageChoiceGuard {
public:
    InterfaceLanguageGuard() : LanguageChoiceGuard(false) {}
};

// The text of key in the active language; "" when there is no language manager or no such key.
QString LangText(const QString& key);
// A numbered text: LangText(prefix + number), as LangText("IDS_POWERUNITS+", 2).
QString LangText(const QString& prefix, int number);
// Fills the arguments into a language text by our own code (never printf): "%1".."%9" take that argument,
// "%s", "%d", "%i" and "%u" take the next one in turn, "%%" gives "%". Inserted texts are not scanned again;
// a marker without an argument stays as it stands.
QString FillText(const QString& text, const QStringList& args);
// FillText(LangText(key), args).
QString LangFormat(const QString& key, const QStringList& args);
// The text of key in the user-interface language (TVQLanguages::InterfaceText), its arguments filled in.
QString InterfaceFormat(const QString& key, const QStringList& args = {});
