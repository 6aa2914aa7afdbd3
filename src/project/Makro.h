// Hydraulic macros: named presets of a section's hydraulic element kept in the project file (store entries
// of kind 101 in groups of kind 100), with their record, text and XML forms, the macro XML file and the
// macro clipboard format. The macro dialog binds to the operations at the end of this file.
//
// Record (little-endian, framing of Mymemorystream.h):
//   version  int16  14 (only in store entries; clipboard data has none and is read as version 0 = 14)
//   chunk 1  tag 1, length, the element's record (its chunks and its end chunk 100)
//   end      int16  0
// Versions 12 to 14 are read; below 14 the item strings are code page 1250 text; version 12 holds the
// element in its record version 102, later versions in 103.
//
// Text form: "TERMAXO32HYDRAULICMACRO" 1 CR LF, the item text of DBItem (date, quoted path, quoted name),
// the element's text (empty), CR LF CR LF.
//
// XML form:  <HydraulicMakro><ItemHeader>...</ItemHeader><Hydraulic>...</Hydraulic></HydraulicMakro>
//
// Macro XML file (UTF-8):  <VistrelMakro> <HydraulicMakro>...</HydraulicMakro> ... </VistrelMakro>
//   ItemPath holds the macro's group path, components joined with a line feed (written as \n).
//
// Clipboard format "PX Macro Export 1.0": the private data holds, per macro,
//   group path  item string (components joined with a line feed; empty for the top group)
//   name        item string
//   end         int32, absolute offset (from the start of the data) of the first byte after the record
//   record      the record above without the version word
// and after the last macro two empty item strings and the int32 -1. Data of the clipboard comes from other
// processes: every offset and count is checked against the data before anything is stored, and a payload
// that is not a well-formed export is refused as a whole.
#pragma once
#include "project/Dbitem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TMakroForm;

class TMakroItem : public DBItem {
public:
    // Empties the content before a stored macro is loaded into the item.
    virtual void Reset() {}
    // Asked before the item is stored as a macro, and after a macro was loaded into it; false stops.
    virtual bool AcceptStore(TMakroForm*) { return true; }
    virtual bool AcceptLoad(TMakroForm*) { return true; }
};

class THydraulicMakro : public TMakroItem {
public:
    static constexpr int16_t RecordVersion = 14;
    static constexpr int16_t ItemKind = 101;
    static constexpr int16_t GroupKind = 100;

    // With init the element takes the defaults of a normal section (the project's default connection names).
    explicit THydraulicMakro(bool init = true);
    THydraulicMakro(const THydraulicMakro& other);
    THydraulicMakro& operator=(const THydraulicMakro& other);
    ~THydraulicMakro() override;

    bool LoadFromStream(MyMemoryStream& stream, int16_t version) override;
    void SaveToStream(MyMemoryStream& stream, bool writeVersion) const override;
    bool WriteText(QString& text, const QString& path) const override;
    void WriteXML(QXmlStreamWriter& parent, const QString& path) const override;
    bool ReadXML(const QDomElement& element, QString& path) override;
    void Reset() override;

    // The macro's element (never null). A macro is no section: GetHydraulic() stays null.
    THydraulic& Element() { return *element_; }
    const THydraulic& Element() const { return *element_; }

private:
    std::unique_ptr<THydraulic> element_;
};

// The element of a section takes over a macro's element: type, name, coefficients, duct pieces, temperature
// and starting flow. The section's own connection points, its closed state and its results stay, since a
// macro describes the kind of air path, not where it lies in the network or what was calculated on it.
void TakeMakroElement(THydraulic& element, const THydraulic& makro);

// ---- exchange of macros: the clipboard format and the macro XML file ----

// One macro chosen for an export: its group path (components joined with a line feed), group key and name.
struct TMakroSelection {
    QString GroupPath;
    int32_t GroupKey = -1;
    QString Name;
};

// One macro record found in export data: group path, name, and where its record lies in the data.
struct TMakroExportRecord {
    QString GroupPath;
    QString Name;
    qint64 DataPosition = 0;  // first byte of the record
    qint64 End = 0;           // first byte after it
};

// The name of the private clipboard format (string-table entry 494).
QString MakroClipboardFormatName();

// Appends the export records of the chosen macros that the store holds, and the end marker, to data.
// Returns the number of macros written.
int WriteMakroExport(TDataModuleForm& store, const std::vector<TMakroSelection>& items, MyMemoryStream& data);
// Lists the records of export data. False, with a message text, when the data is not a well-formed export
// (an offset out of order or outside the data, a damaged string, a missing end marker).
bool ReadMakroExport(const QByteArray& data, std::vector<TMakroExportRecord>& records, QString& error);
// Stores the chosen records of export data as new macros in their group paths (created where missing) in
// one store step (IDS_SSIMPORT). A record that does not read as a macro is skipped. The data is checked
// first: a payload that is not a well-formed export is refused with a message and nothing is stored.
// Returns the number of macros stored, -1 when the data was refused.
int ImportMakroExport(TDataModuleForm& store, const QByteArray& data, const std::vector<TMakroExportRecord>& chosen);

// Puts the export records of the chosen macros on the clipboard under the macro format (no other form is
// placed); returns the number of macros written.
int PutMakroExportToClipboard(TDataModuleForm& store, const std::vector<TMakroSelection>& items);
// True when the clipboard holds data of the macro format.
bool ClipboardHasMakroExport();
// The macro format's data on the clipboard (with the trailing NUL of the transfer); false when there is none.
bool GetMakroExportFromClipboard(QByteArray& data);

// The macro XML file of the chosen macros that the store holds.
QByteArray MakroFileBytes(TDataModuleForm& store, const std::vector<TMakroSelection>& items);
// Writes it safely (temporary file, then rename); raises Exception when the file cannot be written.
void WriteMakroFile(const QString& fileName, TDataModuleForm& store, const std::vector<TMakroSelection>& items);
// Asked when an imported macro's name exists in the top group: true replaces the stored macro.
using MakroOverwriteQuestion = std::function<bool(const QString& name)>;
// Imports every HydraulicMakro element of a macro file into the top group, in one store step
// (IDS_SSIMPORTFROMFILE). A macro that fails to be read or stored is skipped. Raises Exception (and stores
// nothing) when the document is not XML. Returns the number of macros stored.
int ImportMakroFile(const QByteArray& document, TDataModuleForm& store, const MakroOverwriteQuestion& overwrite);
// A macro file larger than this is refused before it is read.
constexpr qint64 MaxMakroFileSize = 64ll << 20;
int ImportMakroFile(const QString& fileName, TDataModuleForm& store, const MakroOverwriteQuestion& overwrite);

// ---- what the macro dialog does with the store ----

// The names of the macros of the top group, in store order.
QStringList MakroNames(TDataModuleForm& store);
// Loads the stored macro of that name (top group) into item after Reset; false when there is none or its
// record cannot be read, or when the item refuses it (AcceptLoad).
bool LoadMakro(TDataModuleForm& store, const QString& name, TMakroItem& item, TMakroForm* form = nullptr);
// Asked before an existing macro is replaced (IDS_OVERWRITEMACROITEM); true goes on.
using MakroReplaceQuestion = std::function<bool()>;
// Stores item as the macro name in the top group. An existing macro of that name (any letter case, as the
// list box finds it) is replaced only when the question answers true, and only when the stored name
// matches exactly. Returns true when the macro was written.
bool StoreMakro(TDataModuleForm& store, const QString& name, TMakroItem& item, const MakroReplaceQuestion& replace,
                TMakroForm* form = nullptr);
