// The import of device XML sources into the device database: the scan of the document frame and the
// storing of every item read.
//
// Source frame: any XML document; only start tags are acted on, wherever they stand (an empty-element tag
// is not):
//   <DBReset>                    every entry of the database is marked deleted
//   <DBInclude>sub\more.xml</DBInclude>
//                                a further source, relative to the folder of the file being read; appended
//                                to the files of this load
//   <TermaxoDBGlobalMacro>       replaces the global macros (read by the item factory)
//   <TermaxoDBPieceList> <TermaxoDBMedium> <BrivolaDBItem>
//                                one device item each, read by its class
// Any other element is passed into. A file may be read more than once in one load (chosen twice, or
// included by two files); a file that includes itself, directly or through other files, is reported and
// its inclusion skipped, so a load always ends.
//
// Every problem is one warning text: a file that cannot be read, a malformed file (with its line; the rest
// of that file is skipped), an item that fails to read or to store (the scan goes on after it), an include
// cycle. The report counts the items read and those that failed.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DeviceDBItem;
class TDeviceDataModuleForm;
class TDeviceXmlParser;

// Asked before an existing live item is replaced: (group path, name) -> true to overwrite.
using DeviceOverwriteQuestion = std::function<bool(const QString& groupPath, const QString& name)>;

struct TDeviceImportReport {
    int Read = 0;       // items read from the sources (ReadXML gave true)
    int Stored = 0;     // of them stored into the database
    int Skipped = 0;    // of them kept out by a no to the overwrite question
    int Failed = 0;     // items whose reading or storing failed
    int Files = 0;      // source files read (a file read twice counts twice)
    QStringList Problems;  // every warning text, in order
};

class TDeviceImport {
public:
    // ask: the overwrite question (none: existing items are overwritten); warn: shows one warning text as it
    // arises (none: the warnings are only collected in the report).
    TDeviceImport(TDeviceDataModuleForm& store, DeviceOverwriteQuestion ask = {},
                  std::function<void(const QString&)> warn = {});

    // A source file chosen by the user (read in the order added, before every included file).
    void AddFile(const QString& fileName);
    // Reads every file of the list, the included ones as they are met; the list grows while it is worked.
    const TDeviceImportReport& Run();
    const TDeviceImportReport& Report() const { return report_; }
    // The files of the load in reading order (after Run: the chosen ones, then each included one).
    QStringList Files() const;

    // Reads one source held in memory (an archive entry) under sourceName, which names it in messages only.
    // DBReset and DBInclude are not acted on in such a source. Counts into the report like a file.
    void ReadDocument(const QByteArray& document, const QString& sourceName);

    // On a DBInclude start tag of the file at index current: scans to its end tag and appends each named
    // file (its folder joined to the text) unless it would include a file of its own include chain.
    void ReadIncludeList(TDeviceXmlParser& parser, int current);
    // Stores one item read from XML: after the overwrite question when a live item of its type and name
    // exists, else into a new entry. A failed store of a new item leaves no live entry behind. Raises what
    // the store raises. Returns true when the item was stored.
    bool StoreLoadedItem(DeviceDBItem& item);

private:
    struct Source {
        QString File;
        int Parent = -1;  // index of the including file, -1 for a chosen one
    };
    void ReadFile(int index);
    // Scans a document; index: its place in the file list (frame elements acted on), -1 for a memory source.
    void Scan(const QByteArray& document, const QString& sourceName, int index);
    void Warn(const QString& text);

    TDeviceDataModuleForm& store_;
    DeviceOverwriteQuestion ask_;
    std::function<void(const QString&)> warn_;
    std::vector<Source> sources_;
    TDeviceImportReport report_;
};
