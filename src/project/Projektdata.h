// The project data: the administrative texts that report headers print (building, customer, planner,
// comment) and a free-text date. They live in the project file's kind-0 entry (the entry that also names
// the project type), travel as the XML element ProjektData and give the report header its RTF lines.
//
// Kind-0 record (little-endian; chunks: tag int16, payload length uint16, payload):
//   version int16 = 13
//   chunk 1: four item strings, one per list (lines each followed by CR LF), then the date item string
//   end tag int16 255
// Version 11 has no chunks: the four list texts and the date follow the version word. Version 12 is chunked
// as 13. Versions below 13 hold code page 1250 texts. Chunks of other tags are skipped by their length.
// A record is read apart and taken over only when whole: a refused or damaged record changes nothing.
//
// XML form:
//   <ProjektData>
//     <Line Index="0..3">one line</Line> ...               (every line of every list, in order)
//     <Address>..</Address> <Customer>..</Customer> <Planer>..</Planer> <Comment>..</Comment>
//                                                           (whole texts, escaped: "\n", "\r", "\t", "\\")
//     <Date>date</Date>
//   </ProjektData>
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QDomElement;
class QXmlStreamWriter;
class TDataModuleForm;
struct TProjectProgramSettings;

class TProjektData {
public:
    static constexpr int16_t RecordVersion = 13;
    static constexpr int16_t RecordKind = 0;
    static constexpr int ListCount = 4;
    enum List { Building = 0, Customer = 1, Planer = 2, Comment = 3 };

    std::array<QStringList, ListCount> Lists;
    QString Date;

    // The texts only (the refusal marks below are no data).
    bool operator==(const TProjektData& o) const { return Lists == o.Lists && Date == o.Date; }

    // The kind-0 entry. Without an entry loading changes nothing and returns true; saving creates the
    // entry (named with the newest project type). Loading returns false (with the version message) for a
    // record version it does not know. A record refused for its version may come from a newer program: it
    // is never written over; SaveToProject then returns false and says so once (IDS_DATANOTSAVED).
    bool LoadFromProject(TDataModuleForm* store);
    bool SaveToProject(TDataModuleForm* store, bool ownStep);
    bool LoadFromRecord(const QByteArray& record);
    QByteArray SaveToRecord() const;
    // True after a record was refused for its version (until a record is read successfully).
    bool RecordRefused() const { return recordRefused_; }

    void ReadXML(const QDomElement& element);
    void WriteXML(QXmlStreamWriter& writer) const;
    // A document <Termaxo32Project><ProjektData .../></Termaxo32Project>, the clipboard form "XML_PROJEKT".
    QByteArray ClipboardXml() const;
    // Reads every ProjektData child of the document element of an "XML_PROJEKT" text; false (and nothing
    // changed) when the text is not well-formed XML.
    bool ReadClipboardXml(const QByteArray& xml);

    // Appends the report-header lines (RTF) of the building, customer and planner lists and the date.
    // Every text is RTF-escaped.
    void WriteRtf(QByteArray& rtf) const;

    // Presets a new project: the planner lines and, with InitDate, today's date in the short date format.
    void SetNewProjectDefaults(const TProjectProgramSettings& settings);

private:
    bool recordRefused_ = false;
    bool refusalShown_ = false;
};

// The data of the open project (owned by the main window; null when no project is open).
extern TProjektData* CurrentProjektData;
