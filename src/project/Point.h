// TPointName: the point item, one network point (node) of the project with its drawing position and a
// comment; store entries of kind 77 in groups of kind 76, catalogue category 15.
//
// Record (little-endian, framing of Mymemorystream.h):
//   version  int16  103 (only in store entries; clipboard data has none and is read as version 0 = 103)
//   chunk 1  tag 1, length, x and y as item strings (the texts the user typed)
//   chunk 2  tag 2, length, Comment as item string
//   end      int16  0
// Version 102 holds the same chunks with code page 1250 item strings. Unknown chunks are skipped by their
// length; a chunk whose fields run past its length is a damaged record.
//
// XML:  <Point x="..." y="..."><ItemHeader>...</ItemHeader><Comment>escaped</Comment></Point>
//       (Comment only when not empty)
#pragma once
#include "project/Dbitem.h"

class TListHeaderFormatCol;
class TPrintfStringStream;

class TPointName : public DBItem {
public:
    static constexpr int16_t RecordVersion = 103;
    static constexpr int16_t ItemKind = 77;
    static constexpr int16_t GroupKind = 76;

    TPointName() = default;

    bool LoadFromStream(MyMemoryStream& stream, int16_t version) override;
    void SaveToStream(MyMemoryStream& stream, bool writeVersion) const override;
    // Opens the point dialog through the hook the dialog side installs; false without one.
    bool Modify(QObject* owner) override;
    void FillListItem(TListRow& row, const TListHeaderFormat* format) override;
    bool CopyToClipboard(TClipboardStream& clipboard, QObject* window) override;
    bool PasteFromClipboard(TClipboardStream& clipboard) override;
    void SetPathMacros(const QString& path, const QString& partPath) override;
    void WriteXML(QXmlStreamWriter& parent, const QString& path) const override;
    bool ReadXML(const QDomElement& element, QString& path) override;

    // The cell of a point table by column ID: 0 name, 1 x, 2 y, 4 derived name, 30 comment, others "".
    void GetColumnText(const TListHeaderFormatCol* column, QString& text) const;
    // The name with the path and part-path macros replaced by the values given through SetPathMacros.
    QString GetDerivedName() const;
    // The point's RTF block with its name, derived name and coordinates (every text escaped for RTF).
    void WriteRtf(TPrintfStringStream& rtf) const;
    // The same block; kept under the name the report uses.
    void WriteEscapedRtf(TPrintfStringStream& rtf) const { WriteRtf(rtf); }

    QString x = QStringLiteral("0.");
    QString y = QStringLiteral("0.");
    QString Comment;

private:
    QString PathValue;
    QString PartPathValue;
};

// The point dialog, installed by the dialog side: shows the point modally, true when confirmed.
using PointDialogHook = bool (*)(TPointName& point, QObject* owner);
void SetPointDialogHook(PointDialogHook hook);
