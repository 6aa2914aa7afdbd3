// Graph view record, XML element and label hit test (see Grafviewinfo.h).
#include "results/Grafviewinfo.h"

#include "foundation/Base.h"
#include "foundation/Chunkreader.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/Systemtext.h"
#include "platform/Numberformat.h"
#include "project/Myprojektdb.h"
#include "project/Projectmessages.h"

#include <QDir>
#include <QDomElement>
#include <QXmlStreamWriter>
#include <cmath>

namespace {
// Keeps the display settings of a graph picture (zoom, frame, font size, options per category and
// placed labels) and moves them to and from a project table and an XML element. The binary record
// is a version followed by tagged chunks and a closing EndTag; WriteBody and ReadBody must agree
// on the tags and on the field order inside each chunk. Labels and category options write their
// own chunk header, but their LoadFromStream starts after it, because ReadBody has already
// consumed it. Both readers append labels to those already held.
constexpr int16_t SettingsTag = 1, ViewOptionsTag = 2, LabelTag = 3, FontTag = 4, ZoomTag = 5, EndTag = 0;
constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;

QString Num(int v) { return QString::number(v); }
}  // namespace

// ---- label ----

void LabelSinCos(int32_t degrees, double& sine, double& cosine) {
    // Brings any angle into 0..359, negative ones too: -90 % 360 is -90, plus 360 gives 270.
    const int32_t d = ((degrees % 360) + 360) % 360;
    // The right angles get exact values because std::cos of 90 degrees in radians is not quite 0.
    // HitTest truncates its results, so a tiny error could move a point by a whole pixel.
    switch (d) {
    case 0: sine = 0, cosine = 1; return;
    case 90: sine = 1, cosine = 0; return;
    case 180: sine = 0, cosine = -1; return;
    case 270: sine = -1, cosine = 0; return;
    default: break;
    }
    const double a = d * DegreesToRadians;
    sine = std::sin(a);
    cosine = std::cos(a);
}

// Turns the point's offset from the label's anchor into the label's own axes, s along it and t
// across it, then tests an upright box. At Angle 90 the sine is 1 and the cosine 0, so an offset
// of dx = 3, dy = -10 gives s = 10 and t = 3. Labels of a disabled or unknown category are never
// hit.
bool TPictItem::HitTest(const TGrafViewInfo& view, int px, int py) const {
    if (!view.CategoryEnabled(Type)) return false;
    double sa = 0, ca = 1;
    LabelSinCos(Angle, sa, ca);
    const double dx = double(px) - x, dy = double(py) - y;
    // Truncation goes towards zero, so an offset of -0.4 becomes 0 and still counts as inside.
    const double s = std::trunc(dx * ca - dy * sa);
    const double t = std::trunc(dx * sa + dy * ca);
    return s >= 0 && s < GrafLabel::BoxLength && t >= 0 && t < GrafLabel::BoxHeight;
}

// The result tells whether the position changed.
bool TPictItem::MoveBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return false;
    x += dx;
    y += dy;
    return true;
}

// Scales the position by newValue / oldValue, dropping the fraction: x = 7 from 2 to 3 gives 21 /
// 2 = 10. Scaling back may therefore miss the old position. A value of zero or less leaves the
// label unchanged, which also rules out a division by zero.
bool TPictItem::Rescale(int oldValue, int newValue) {
    if (oldValue <= 0 || newValue <= 0) return false;
    // 64-bit products: a large picture at a large factor must not wrap.
    x = int32_t(int64_t(newValue) * x / oldValue);
    y = int32_t(int64_t(newValue) * y / oldValue);
    return true;
}

// The order of the fields is the record format and must match LoadFromStream.
void TPictItem::SaveToStream(MyMemoryStream& stream) const {
    const int chunk = BeginChunk(stream, LabelTag);
    WriteLong(stream, Type);
    WriteLong(stream, x);
    WriteLong(stream, y);
    WriteLong(stream, Angle);
    WriteItemString(stream, ID);
    WriteShort(stream, Options);
    EndChunk(stream, chunk);
}

void TPictItem::LoadFromStream(MyMemoryStream& stream) {
    ReadLong(stream, Type);
    ReadLong(stream, x);
    ReadLong(stream, y);
    ReadLong(stream, Angle);
    ReadItemString(stream, ID);
    ReadShort(stream, Options);
}

void TPictItem::WriteXml(QXmlStreamWriter& parent) const {
    parent.writeStartElement(QStringLiteral("PictItem"));
    parent.writeAttribute(QStringLiteral("Type"), Num(Type));
    parent.writeAttribute(QStringLiteral("x"), Num(x));
    parent.writeAttribute(QStringLiteral("y"), Num(y));
    parent.writeAttribute(QStringLiteral("Angle"), Num(Angle));
    parent.writeAttribute(QStringLiteral("ID"), ID);
    parent.writeAttribute(QStringLiteral("Options"), Num(Options));
    parent.writeEndElement();
}

void TPictItem::ReadXml(const QDomElement& element) {
    ReadXmlInt(element, QStringLiteral("Type"), Type);
    ReadXmlInt(element, QStringLiteral("x"), x);
    ReadXmlInt(element, QStringLiteral("y"), y);
    ReadXmlInt(element, QStringLiteral("Angle"), Angle);
    ReadXmlString(element, QStringLiteral("ID"), ID);
    ReadXmlShort(element, QStringLiteral("Options"), Options);
}

// ---- category options ----

void TPictItemViewOptions::SaveToStream(MyMemoryStream& stream, int16_t index) const {
    const int chunk = BeginChunk(stream, ViewOptionsTag);
    // The category number comes first because ReadBody reads it itself, to choose the target,
    // before it calls LoadFromStream for the rest.
    WriteShort(stream, index);
    WriteShort(stream, Enabled);
    WriteShort(stream, DataIndex);
    WriteLong(stream, Color);
    EndChunk(stream, chunk);
}

void TPictItemViewOptions::LoadFromStream(MyMemoryStream& stream) {
    ReadShort(stream, Enabled);
    ReadShort(stream, DataIndex);
    ReadLong(stream, Color);
}

void TPictItemViewOptions::WriteXml(QXmlStreamWriter& parent, int index) const {
    parent.writeStartElement(QStringLiteral("ViewOptions"));
    parent.writeAttribute(QStringLiteral("Index"), Num(index));
    parent.writeAttribute(QStringLiteral("Enabled"), Num(Enabled));
    parent.writeAttribute(QStringLiteral("DataIndex"), Num(DataIndex));
    parent.writeAttribute(QStringLiteral("Color"), Num(Color));
    parent.writeEndElement();
}

void TPictItemViewOptions::ReadXml(const QDomElement& element) {
    ReadXmlShort(element, QStringLiteral("Enabled"), Enabled);
    ReadXmlShort(element, QStringLiteral("DataIndex"), DataIndex);
    ReadXmlInt(element, QStringLiteral("Color"), Color);
}

// ---- view ----

int TGrafViewInfo::GetEnlargementIndex() const {
    // Searches from the largest step down, which relies on Steps being in ascending order. A zoom
    // between two steps gives the lower one, and a zoom below Steps[1] gives 0.
    for (int i = StepCount - 1; i > 0; --i)
        if (Steps[i] <= Enlargement) return i;
    return 0;
}

// An index outside the table leaves Enlargement as it was; ReadBody and ReadXml rely on this and
// ignore the result.
bool TGrafViewInfo::SetEnlargementIndex(int index) {
    if (index < 0 || index >= StepCount) return false;
    Enlargement = Steps[index];
    return true;
}

// An unknown category falls back to category 0, so writing through the returned reference then
// changes category 0.
TPictItemViewOptions& TGrafViewInfo::GetViewOptions(int category) {
    return options_[category >= 0 && category < GrafLabel::CategoryCount ? category : 0];
}

const TPictItemViewOptions& TGrafViewInfo::GetViewOptions(int category) const {
    return options_[category >= 0 && category < GrafLabel::CategoryCount ? category : 0];
}

// Unlike GetViewOptions, this has no fallback: an unknown type counts as disabled.
bool TGrafViewInfo::CategoryEnabled(int32_t type) const {
    return type >= 0 && type < GrafLabel::CategoryCount && options_[type].Enabled != 0;
}

// The pointer leads into labels_ and must not be kept across adding or deleting labels.
TPictItem* TGrafViewInfo::GetLabel(int index) {
    return index >= 0 && index < LabelCount() ? &labels_[size_t(index)] : nullptr;
}

const TPictItem* TGrafViewInfo::GetLabel(int index) const {
    return index >= 0 && index < LabelCount() ? &labels_[size_t(index)] : nullptr;
}

// Later labels move down by one index.
bool TGrafViewInfo::DeleteLabel(int index) {
    if (index < 0 || index >= LabelCount()) return false;
    labels_.erase(labels_.begin() + index);
    return true;
}

bool TGrafViewInfo::ReplaceLabel(int index, const TPictItem& label) {
    TPictItem* target = GetLabel(index);
    if (!target) return false;
    *target = label;
    return true;
}

// The version is optional, but LoadFromProject expects it at the start of a table, so
// SaveToProject passes true.
void TGrafViewInfo::WriteBody(MyMemoryStream& stream, bool withVersion) const {
    if (withVersion) WriteShort(stream, RecordVersion);
    int chunk = BeginChunk(stream, SettingsTag);
    WriteItemString(stream, MetafileName);
    WriteShort(stream, WithDimension);
    // Only the step index is stored here, so a zoom between steps is saved as the lower step.
    WriteShort(stream, int16_t(GetEnlargementIndex()));
    WriteShort(stream, WithFrame);
    EndChunk(stream, chunk);
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) options_[c].SaveToStream(stream, int16_t(c));
    for (const TPictItem& label : labels_) label.SaveToStream(stream);
    chunk = BeginChunk(stream, FontTag);
    WriteShort(stream, FontSize);
    EndChunk(stream, chunk);
    // The end mark is a bare tag with no length after it, and ReadBody returns before it would
    // read one.
    WriteShort(stream, EndTag);
}

bool TGrafViewInfo::ReadBody(MyMemoryStream& stream, int16_t version) {
    // Version 0 is taken as the current format.
    if (version == 0) version = RecordVersion;
    // Records older than the current version hold ANSI strings, so the stream is switched before
    // the first chunk is read.
    if (version < RecordVersion) stream.SetAnsiStrings(true);
    if (version != RecordVersion && version != OldRecordVersion) {
        ShowVersionError(version);
        return false;
    }
    for (;;) {
        const int16_t tag = ReadChunkTag(stream);
        if (tag == EndTag) return true;
        // The payload is taken out whole, so the stream already stands at the next tag however
        // much of it a case reads. This is also how unknown tags are skipped.
        MyMemoryStream chunk = TakeChunkPayload(stream, ReadChunkLength(stream));
        switch (tag) {
        case SettingsTag: {
            int16_t index = 0;
            ReadItemString(chunk, MetafileName);
            ReadShort(chunk, WithDimension);
            ReadShort(chunk, index);
            ReadShort(chunk, WithFrame);
            SetEnlargementIndex(index);
            break;
        }
        case ViewOptionsTag: {
            int16_t category = 0;
            ReadShort(chunk, category);
            // Read into a local first, so that options with a category out of range are dropped.
            TPictItemViewOptions read;
            read.LoadFromStream(chunk);
            if (category >= 0 && category < GrafLabel::CategoryCount) options_[category] = read;
            break;
        }
        case LabelTag: {
            TPictItem label;
            label.LoadFromStream(chunk);
            labels_.push_back(label);
            break;
        }
        case FontTag: {
            int16_t size = 0;
            ReadShort(chunk, size);
            if (size > 0) FontSize = size;
            break;
        }
        case ZoomTag: {
            float zoom = 0;
            ReadLong(chunk, zoom);
            // Replaces the step set by the settings chunk when this chunk comes after it. NaN,
            // infinity and values not above zero are ignored.
            if (std::isfinite(zoom) && zoom > 0) Enlargement = zoom;
            break;
        }
        default:
            break;
        }
    }
}

// An empty table is no error: the view keeps its present values and the result is true. After a
// failure, chunks read before it stay applied, since ReadBody writes straight into the members.
bool TGrafViewInfo::LoadFromProject(TDataModuleForm* store) {
    if (!store) return false;
    MyMemoryStream stream;
    store->ReadTable(stream);
    if (stream.Size() == 0) return true;
    // Reading has to start at the version, at the beginning of what ReadTable put into the stream.
    stream.Seek(0);
    try {
        int16_t version = 0;
        ReadShort(stream, version);
        return ReadBody(stream, version);
    } catch (...) {
        ShowMessageBox(PlatformText(QStringLiteral("IDS_ITEMREADERROR"), QStringLiteral("The record of \"%s\" in %s cannot be read: %s"),
                                    {store->CurrentName(), QDir::toNativeSeparators(store->GetFileName()), DescribeCurrentException()}),
                       MessageBoxFlags::IconWarning);
        return false;
    }
}

bool TGrafViewInfo::SaveToProject(TDataModuleForm* store) const {
    MyMemoryStream stream;
    WriteBody(stream, true);
    store->WriteTable(stream);
    return true;
}

void TGrafViewInfo::WriteXml(QXmlStreamWriter& parent) const {
    parent.writeStartElement(QStringLiteral("GrafViewInfo"));
    parent.writeAttribute(QStringLiteral("WithDimension"), Num(WithDimension));
    parent.writeAttribute(QStringLiteral("EnlargementIndex"), Num(GetEnlargementIndex()));
    // Written beside the step index so that a zoom between two steps survives; ReadXml applies it
    // after the index.
    parent.writeAttribute(QStringLiteral("Enlargement"), FormatGeneral(Enlargement, 7));
    parent.writeAttribute(QStringLiteral("FontSize"), Num(FontSize));
    parent.writeAttribute(QStringLiteral("WithFrame"), Num(WithFrame));
    parent.writeTextElement(QStringLiteral("ViewName"), EscapeText(ViewName));
    parent.writeTextElement(QStringLiteral("MetafileName"), EscapeText(MetafileName));
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) options_[c].WriteXml(parent, c);
    for (const TPictItem& label : labels_) label.WriteXml(parent);
    parent.writeEndElement();
}

void TGrafViewInfo::ReadXml(const QDomElement& element) {
    ReadXmlShort(element, QStringLiteral("WithDimension"), WithDimension);
    // Step 2 applies if ReadXmlShort leaves index untouched.
    int16_t index = 2;
    ReadXmlShort(element, QStringLiteral("EnlargementIndex"), index);
    SetEnlargementIndex(index);
    // Starts from the zoom the step index has just set, so the step remains in force unless a
    // usable factor is read.
    float zoom = Enlargement;
    ReadXmlFloat(element, QStringLiteral("Enlargement"), zoom);
    if (std::isfinite(zoom) && zoom > 0) Enlargement = zoom;
    int16_t size = FontSize;
    ReadXmlShort(element, QStringLiteral("FontSize"), size);
    if (size > 0) FontSize = size;
    ReadXmlShort(element, QStringLiteral("WithFrame"), WithFrame);
    // Children may come in any order, and elements with other names are passed over.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == QLatin1String("ViewName")) {
            ViewName = UnescapeText(child.text());
        } else if (name == QLatin1String("MetafileName")) {
            MetafileName = UnescapeText(child.text());
        } else if (name == QLatin1String("ViewOptions")) {
            // Without an Index there is no telling which category the options belong to, so the
            // element is skipped.
            if (!child.hasAttribute(QStringLiteral("Index"))) continue;
            int16_t category = -1;
            ReadXmlShort(child, QStringLiteral("Index"), category);
            if (category >= 0 && category < GrafLabel::CategoryCount) options_[category].ReadXml(child);
        } else if (name == QLatin1String("PictItem")) {
            TPictItem label;
            label.ReadXml(child);
            labels_.push_back(label);
        }
    }
}
