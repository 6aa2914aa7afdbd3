// TNormalSection: the section item, one air path of the network between two points. It carries one
// hydraulic element and the element's state in each operating mode that has one. Store entries of kind 51
// in groups of kind 50, catalogue category 10.
//
// Record (little-endian, framing of Mymemorystream.h):
//   version  int16  55 (only in store entries; clipboard data has none and is read as version 0 = 55)
//   chunk 1  tag 1, length 10: Flags int16, LevelHeight1 float (m), LevelHeight2 float (m)
//   chunk 2  tag 2, length 0, followed directly (outside the chunk) by the element's record: its chunks
//            101, 103, 104... and its end chunk 100
//   chunk 3  tag 3, length 6, once per mode state in list order: ID, Closed, OpenedWindow (int16 each)
//   chunk 4  tag 4, length, Comment as item string
//   end      int16  0
// Versions 52 to 55 are read; below 54 the item strings are code page 1250 text; version 52 holds the
// element in its record version 102, later versions in 103. Unknown chunks are skipped by their length.
// A reader builds the new state apart and takes it over only when the whole record was read, so a loaded
// object never keeps states or pieces of what it held before, and a damaged record changes nothing.
//
// XML:
//   <NormalSection Flags="0" LevelHeight1="0" LevelHeight2="0">
//     <ItemHeader>...</ItemHeader> <Comment>escaped</Comment>      (Comment only when not empty)
//     <Hydraulic ...>...</Hydraulic>
//     <OperatingMode ID="1" Closed="0" OpenedWindow="1"/> ...
//   </NormalSection>
#pragma once
#include "project/Dbitem.h"
#include "project/Hydraulic.h"

#include <vector>

class TListHeaderFormatCol;
class TPrintfStringStream;

// The state of one section in one operating mode.
struct TSectionOperatingMode {
    int16_t ID = 0;            // id of the operating mode of the project options
    int16_t Closed = 0;        // nonzero: the section is shut off in that mode
    int16_t OpenedWindow = 0;  // nonzero: the window or door opening is open (element type 0 only)
    bool operator==(const TSectionOperatingMode&) const = default;
};

class TNormalSection : public DBItem {
public:
    static constexpr int16_t RecordVersion = 55;
    static constexpr int16_t ItemKind = 51;
    static constexpr int16_t GroupKind = 50;

    TNormalSection();
    TNormalSection(const TNormalSection& other) = default;
    TNormalSection& operator=(const TNormalSection& other) = default;

    bool LoadFromStream(MyMemoryStream& stream, int16_t version) override;
    // Reads the element straight into this section's own, without a scratch copy; a refused or damaged
    // record puts a new section's element back.
    bool LoadNewFromStream(MyMemoryStream& stream, int16_t version) override;
    void SaveToStream(MyMemoryStream& stream, bool writeVersion) const override;
    // Opens the section dialog through the hook the dialog side installs; false without one.
    bool Modify(QObject* owner) override;
    void FillListItem(TListRow& row, const TListHeaderFormat* format) override;
    bool CopyToClipboard(TClipboardStream& clipboard, QObject* window) override;
    bool PasteFromClipboard(TClipboardStream& clipboard) override;
    void SetPathMacros(const QString& path, const QString& partPath) override;
    void WriteXML(QXmlStreamWriter& parent, const QString& path) const override;
    bool ReadXML(const QDomElement& element, QString& path) override;
    void NormalizeConnectionNames() override {}
    THydraulic* GetHydraulic() override { return &Hydraulic; }
    bool CopyOperatingMode(int16_t sourceId, int16_t newId) override;
    bool SetOperatingMode(int16_t id) override;
    bool DeleteOperatingMode(int16_t id) override;
    void ShowOperatingModeRow(int16_t id, TStringGrid& grid, int row) const override;
    void ReadOperatingModeRow(int16_t id, TStringGrid& grid, int row) override;

    // The cell by column ID: 0 the name, 30 the comment, every other ID the element's cell.
    void GetColumnText(const TListHeaderFormatCol* column, QString& text) const;
    // The element's pressure loss at its present flow (calculation step with flags 7); may raise.
    bool CalcPressureLoss();
    // Resets the results: the element's Power and Volume become 0.
    void ClearFlow();
    // The title paragraph of the section's RTF block (template 3420) with the name escaped for RTF.
    void WriteRtfTitle(TPrintfStringStream& rtf) const;
    void WriteEscapedRtfTitle(TPrintfStringStream& rtf) const { WriteRtfTitle(rtf); }

    // The first state of the mode, null when the section has none.
    const TSectionOperatingMode* FindOperatingMode(int16_t id) const;

    int16_t Flags = 0;         // stored and copied, not interpreted
    float LevelHeight1 = 0;    // level height of end 0, m; stored and copied, not interpreted
    float LevelHeight2 = 0;    // level height of end 1, m
    QString Comment;
    THydraulic Hydraulic;
    std::vector<TSectionOperatingMode> OperatingModes;

private:
    // The record into the fields but the element, which is read into element; on failure the fields are
    // left as they were, element as far as it was read.
    bool readRecord(MyMemoryStream& stream, int16_t version, THydraulic& element);
};

// The section dialog, installed by the dialog side: shows the section modally, true when confirmed.
using SectionDialogHook = bool (*)(TNormalSection& section, QObject* owner);
void SetSectionDialogHook(SectionDialogHook hook);
