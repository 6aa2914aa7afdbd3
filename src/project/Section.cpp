// The section item: record, XML, list cells, operating-mode states, RTF title and clipboard forms (layout in
// Section.h).
#include "project/Section.h"

#include "foundation/Base.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Numberformat.h"
#include "foundation/Chunkreader.h"
#include "project/Elementrecord.h"
#include "project/Hydraulictext.h"
#include "project/Projectmessages.h"
#include "project/Stringgrid.h"

#include <QDomElement>
#include <QXmlStreamWriter>

// text keys: IDS_SECTIONBIFFTITLE+0..1

namespace {
// Keeps a section's fields, hydraulic element and operating-mode states in step across binary
// records, XML, grid rows and the clipboard. Both loaders go through readRecord, which fills the
// fields only at the end but the element as it reads, so each loader protects the element in its
// own way. SaveToStream writes what readRecord expects, and the clipboard copy reuses it after
// recalculating the loss. The mode methods move states between the list and the element's own
// Closed and IsOpened values, which also stand in for a mode without a state.
SectionDialogHook sectionDialog = nullptr;

// Empty text and exactly "0" count as not set; anything else, even "00" or a blank, counts as set.
bool CellSet(const QString& text) { return !text.isEmpty() && text != QLatin1String("0"); }
}  // namespace

void SetSectionDialogHook(SectionDialogHook hook) { sectionDialog = hook; }

TNormalSection::TNormalSection() { Hydraulic.SetDefaults(2); }

bool TNormalSection::LoadFromStream(MyMemoryStream& stream, int16_t version) {
    // The element is read apart: what it held before never mixes with what the record holds.
    THydraulic element = Hydraulic;
    if (!readRecord(stream, version, element)) return false;
    Hydraulic = std::move(element);
    return true;
}

// Fits only a section whose element holds nothing worth keeping, because both failure paths, an
// exception and a plain false, end with the element of a newly constructed section. The other
// fields need no restoring, since readRecord has not touched them by then.
bool TNormalSection::LoadNewFromStream(MyMemoryStream& stream, int16_t version) {
    // A new section's element needs no scratch copy: a new one is put back on failure.
    try {
        if (readRecord(stream, version, Hydraulic)) return true;
    } catch (...) {
        Hydraulic = TNormalSection().Hydraulic;
        throw;
    }
    Hydraulic = TNormalSection().Hydraulic;
    return false;
}

// The caller has already taken the version off the stream; 0 means the data carries none and is
// read as the current layout. On failure the element may be half filled, so the callers must
// discard or reset it.
bool TNormalSection::readRecord(MyMemoryStream& stream, int16_t version, THydraulic& element) {
    if (version == 0) version = RecordVersion;
    if (version < 52 || version > 55) {
        ShowVersionError(version);
        return false;
    }
    // Must come before the loop, because the element's strings are read from this same stream. The
    // two version limits differ: 52 gives code page texts with element version 102, 53 code page
    // texts with 103, and 54 and 55 give 103 without the switch.
    if (version < 54) stream.SetAnsiStrings(true);
    const int16_t elementVersion = version >= 53 ? 103 : 102;

    // The new state is built apart: what the object held before never mixes with what the record holds.
    int16_t flags = 0;
    // These start at zero or empty, so a record that lacks a chunk yields that value and not the
    // one the object held before.
    float level1 = 0, level2 = 0;
    QString comment;
    std::vector<TSectionOperatingMode> modes;
    for (;;) {
        const int16_t tag = ReadChunkTag(stream);
        if (tag == 0) break;
        // Handled ahead of the general payload step because the element lies outside its chunk:
        // the stated length does not cover it, and ReadElementRecord has to continue on the main
        // stream.
        if (tag == 2) {
            // The element's record follows the empty chunk 2 directly.
            ReadChunkLength(stream);
            if (!ReadElementRecord(stream, element, elementVersion)) return false;
            continue;
        }
        // Each remaining chunk is read from its own payload, so the main stream already stands at
        // the next tag whatever the cases below consume.
        MyMemoryStream chunk = TakeChunkPayload(stream, ReadChunkLength(stream));
        switch (tag) {
        case 1:
            ReadShort(chunk, flags);
            ReadLong(chunk, level1);
            ReadLong(chunk, level2);
            break;
        case 3: {
            TSectionOperatingMode m;
            ReadShort(chunk, m.ID);
            ReadShort(chunk, m.Closed);
            ReadShort(chunk, m.OpenedWindow);
            modes.push_back(m);
            break;
        }
        case 4:
            ReadItemString(chunk, comment);
            break;
        default:
            break;  // a chunk of a later version: skipped by its length
        }
    }
    // Reached only after the end tag. Every refusal or exception leaves earlier, so the fields
    // change together or not at all.
    Flags = flags;
    LevelHeight1 = level1;
    LevelHeight2 = level2;
    Comment = comment;
    OperatingModes = std::move(modes);
    return true;
}

void TNormalSection::SaveToStream(MyMemoryStream& stream, bool writeVersion) const {
    if (writeVersion) WriteShort(stream, RecordVersion);
    int p = BeginChunk(stream, 1);
    WriteShort(stream, Flags);
    WriteLong(stream, LevelHeight1);
    WriteLong(stream, LevelHeight2);
    EndChunk(stream, p);
    // Closed while still empty, so its length is 0. The element must follow at once, because the
    // reader goes straight from this length to the element's record.
    p = BeginChunk(stream, 2);
    EndChunk(stream, p);
    WriteElementRecord(stream, Hydraulic);
    for (const TSectionOperatingMode& m : OperatingModes) {
        p = BeginChunk(stream, 3);
        WriteShort(stream, m.ID);
        WriteShort(stream, m.Closed);
        WriteShort(stream, m.OpenedWindow);
        EndChunk(stream, p);
    }
    p = BeginChunk(stream, 4);
    WriteItemString(stream, Comment);
    EndChunk(stream, p);
    // The zero tag ends the reader's loop. Without it, whatever follows in the stream, such as the
    // next item's name in the clipboard data, would be taken for another chunk.
    WriteShort(stream, 0);
}

// Without a hook the result is the same as for a dialog that was not confirmed.
bool TNormalSection::Modify(QObject* owner) { return sectionDialog ? sectionDialog(*this, owner) : false; }

// The text is emptied first, so a null column gives an empty cell. The element's function needs
// its global qualifier because this method hides the name.
void TNormalSection::GetColumnText(const TListHeaderFormatCol* column, QString& text) const {
    text.clear();
    if (!column) return;
    if (column->ID == 0) text = Name;
    else if (column->ID == 30) text = Comment;
    else ::GetColumnText(Hydraulic, column, text);
}

void TNormalSection::FillListItem(TListRow& row, const TListHeaderFormat* format) {
    FillVisibleColumns(row, format,
                       [this](const TListHeaderFormatCol* column, QString& text) { GetColumnText(column, text); });
}

bool TNormalSection::CalcPressureLoss() {
    Hydraulic.CalcSectionLoss(7, false, QString());
    return true;
}

void TNormalSection::ClearFlow() {
    Hydraulic.Power = 0;
    Hydraulic.Volume = 0;
}

void TNormalSection::WriteRtfTitle(TPrintfStringStream& rtf) const { WriteResourceFormatRtf(rtf, 3420, Name); }

bool TNormalSection::CopyToClipboard(TClipboardStream& clipboard, QObject*) {
    // Without an air density (no air medium in the device database) the loss cannot be worked out: the
    // section is copied with the values it holds, and the cells that need the density stay empty.
    const THydraulic held = Hydraulic;
    // A calculation that fails midway may already have changed the element, hence the full copy
    // taken before it and put back here. On success the section keeps the newly calculated values,
    // so copying can change it.
    try {
        CalcPressureLoss();
    } catch (const Exception&) {
        Hydraulic = held;
    }
    if (clipboard.RtfHeaderPending) clipboard.WriteRtfHeader(QStringLiteral("SectionRTFHeader"));
    WriteRtfTitle(clipboard.Rtf);
    WriteRtfDetails(Hydraulic, clipboard.Rtf, nullptr, false);
    // Only the first section on the sheet writes headings: one row with the title, then one with
    // the name heading in column 0 and the element's headings from column 1. The data rows below
    // use the same offset, so the two must change together.
    if (clipboard.CurrentRow == 0) {
        clipboard.ClearCells();
        clipboard.AddTextCell(LangText(QStringLiteral("IDS_SECTIONBIFFTITLE+"), 0));
        clipboard.NextRow();
        clipboard.AddTextCell(LangText(QStringLiteral("IDS_SECTIONBIFFTITLE+"), 1));
        WriteSpreadsheetTitles(Hydraulic, clipboard, 1);
        clipboard.NextRow();
    }
    clipboard.AddTextCell(Name);
    WriteSpreadsheetRow(Hydraulic, clipboard, 1, Comment);
    clipboard.NextRow();
    // The record does not hold the name, so it goes in front, and a reader must take it off first.
    // No version is written, which is why readRecord accepts 0.
    WriteItemString(clipboard.PrivateData, Name);
    SaveToStream(clipboard.PrivateData, false);
    return true;
}

bool TNormalSection::PasteFromClipboard(TClipboardStream& clipboard) { return PasteIntoFresh(*this, clipboard); }

void TNormalSection::SetPathMacros(const QString& path, const QString& partPath) {
    Hydraulic.MacroPath = path;
    Hydraulic.MacroPartPath = partPath;
    Hydraulic.MacroItemName.clear();
}

// The attributes must be written before the first child, since QXmlStreamWriter accepts them only
// directly after the start of an element.
void TNormalSection::WriteXML(QXmlStreamWriter& parent, const QString& path) const {
    parent.writeStartElement(QStringLiteral("NormalSection"));
    parent.writeAttribute(QStringLiteral("Flags"), QString::number(Flags));
    parent.writeAttribute(QStringLiteral("LevelHeight1"), FormatGeneral(LevelHeight1, 7));
    parent.writeAttribute(QStringLiteral("LevelHeight2"), FormatGeneral(LevelHeight2, 7));
    DBItem::WriteXML(parent, path);
    if (!Comment.isEmpty()) parent.writeTextElement(QStringLiteral("Comment"), EscapeText(Comment));
    Hydraulic.WriteXML(parent);
    for (const TSectionOperatingMode& m : OperatingModes) {
        parent.writeEmptyElement(QStringLiteral("OperatingMode"));
        parent.writeAttribute(QStringLiteral("ID"), QString::number(m.ID));
        parent.writeAttribute(QStringLiteral("Closed"), QString::number(m.Closed));
        parent.writeAttribute(QStringLiteral("OpenedWindow"), QString::number(m.OpenedWindow));
    }
    parent.writeEndElement();
}

// Children are taken in any order and unknown tags are passed over. States are appended as they
// come, so duplicate ids in the file stay in the list.
bool TNormalSection::ReadXML(const QDomElement& element, QString& path) {
    ReadXmlShort(element, QStringLiteral("Flags"), Flags);
    ReadXmlFloat(element, QStringLiteral("LevelHeight1"), LevelHeight1);
    ReadXmlFloat(element, QStringLiteral("LevelHeight2"), LevelHeight2);
    // The element gives the whole list of states: what the object held before is not kept.
    OperatingModes.clear();
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("ItemHeader")) {
            ReadItemHeader(child, path);
        } else if (tag == QLatin1String("Comment")) {
            Comment = UnescapeText(child.text());
        } else if (tag == QLatin1String("Hydraulic")) {
            ReadElementXml(child, Hydraulic);
        } else if (tag == QLatin1String("OperatingMode")) {
            TSectionOperatingMode m;
            ReadXmlShort(child, QStringLiteral("ID"), m.ID);
            ReadXmlShort(child, QStringLiteral("Closed"), m.Closed);
            ReadXmlShort(child, QStringLiteral("OpenedWindow"), m.OpenedWindow);
            OperatingModes.push_back(m);
        }
    }
    return true;
}

// The pointer leads into the vector and is valid only until a state is added or removed.
const TSectionOperatingMode* TNormalSection::FindOperatingMode(int16_t id) const {
    for (const TSectionOperatingMode& m : OperatingModes)
        if (m.ID == id) return &m;
    return nullptr;
}

// A source id below 1 stands for the element's present state instead of a stored one. For an
// element of type 0 with IsOpened 3, the new state gets OpenedWindow 1; for any other type it gets
// 0.
bool TNormalSection::CopyOperatingMode(int16_t sourceId, int16_t newId) {
    TSectionOperatingMode state;
    if (sourceId < 1) {
        state.Closed = Hydraulic.Closed;
        state.OpenedWindow = (Hydraulic.Type == 0 && Hydraulic.IsOpened != 0) ? 1 : 0;
    } else {
        const TSectionOperatingMode* source = FindOperatingMode(sourceId);
        // A source mode without a state is copied as having none, so the new id must not keep one
        // either. The result then tells whether a state was removed.
        if (!source) return DeleteOperatingMode(newId);
        // Copied by value because the deletion below invalidates the pointer. This also lets a
        // mode be copied onto its own id: the state is saved, removed and appended again.
        state = *source;
    }
    state.ID = newId;
    // States left with the new id (by a deleted mode of that id, or carried in from another project) are
    // stale: the new mode starts from the copied state only.
    DeleteOperatingMode(newId);
    OperatingModes.push_back(state);
    return true;
}

// A mode without a state leaves the element as it is and gives false. For types other than 0
// IsOpened is kept, since OpenedWindow has no meaning there.
bool TNormalSection::SetOperatingMode(int16_t id) {
    const TSectionOperatingMode* state = FindOperatingMode(id);
    if (!state) return false;
    Hydraulic.Closed = state->Closed;
    if (Hydraulic.Type == 0) Hydraulic.IsOpened = state->OpenedWindow;
    return true;
}

// Removes every state with the id, duplicates included, so that no second one surfaces in
// FindOperatingMode afterwards.
bool TNormalSection::DeleteOperatingMode(int16_t id) {
    const auto before = OperatingModes.size();
    std::erase_if(OperatingModes, [id](const TSectionOperatingMode& m) { return m.ID == id; });
    return OperatingModes.size() != before;
}

// Without a state for the mode the row shows the element's own values. Only set flags are written
// and nothing is cleared, so columns 2 and 3 of the row must be empty beforehand.
void TNormalSection::ShowOperatingModeRow(int16_t id, TStringGrid& grid, int row) const {
    grid.SetCell(0, row, GroupPath);
    grid.SetCell(1, row, Name);
    const TSectionOperatingMode* state = FindOperatingMode(id);
    const bool closed = state ? state->Closed != 0 : Hydraulic.Closed != 0;
    const bool opened = Hydraulic.Type == 0 && (state ? state->OpenedWindow != 0 : Hydraulic.IsOpened != 0);
    if (closed) grid.SetCell(2, row, QStringLiteral("1"));
    if (opened) grid.SetCell(3, row, QStringLiteral("1"));
}

// Changes the first state with the id, the same one FindOperatingMode returns, and appends one
// when there is none. From then on the mode has its own state even if both cells were empty, and
// no longer follows the element's values.
void TNormalSection::ReadOperatingModeRow(int16_t id, TStringGrid& grid, int row) {
    const int16_t closed = CellSet(grid.Cell(2, row)) ? 1 : 0;
    const int16_t opened = (Hydraulic.Type == 0 && CellSet(grid.Cell(3, row))) ? 1 : 0;
    for (TSectionOperatingMode& m : OperatingModes) {
        if (m.ID == id) {
            m.Closed = closed;
            m.OpenedWindow = opened;
            return;
        }
    }
    OperatingModes.push_back(TSectionOperatingMode{id, closed, opened});
}
