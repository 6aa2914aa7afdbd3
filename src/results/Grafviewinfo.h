// A stored graph view: a named drawing of the calculated network, a background picture with labels that show
// names and calculated values of sections and points. TGrafViewInfo holds one view's settings and labels,
// TPictItem one label, TPictItemViewOptions the display settings of one label category (0 sections, 1 points,
// 2 consumers, 3 producers; categories 2 and 3 have no items but their settings are kept).
//
// Store entry: kind 65 in the root group, the entry's name being the view's name. Record (little-endian,
// framing of Mymemorystream.h; texts are item strings):
//   version  int16  101 (100 is read too, with code page 1250 texts)
//   chunk 1  MetafileName; WithDimension int16; zoom step index int16 (0..4: 25, 50, 100, 200, 400 %);
//            WithFrame int16
//   chunk 2  four times, categories 0..3: category int16; Enabled int16; DataIndex int16; Color int32
//   chunk 3  one per label, in list order: Type, x, y, Angle (int32 each); ID; Options int16
//   chunk 4  FontSize int16
//   chunk 5  (read only) Enlargement float32, overriding the step of chunk 1
//   end      int16  0
// Each chunk is read within its stated length; unknown chunks are skipped. A zoom index outside 0..4, a
// category outside 0..3, a zoom that is not a positive finite number or a font size below 1 is passed over,
// so that a damaged record never indexes past the four categories or leaves a zoom to divide by.
//
// XML:  <GrafViewInfo WithDimension="" EnlargementIndex="" Enlargement="" FontSize="" WithFrame="">
//         <ViewName>escaped</ViewName> <MetafileName>escaped</MetafileName>
//         <ViewOptions Index="0" Enabled="" DataIndex="" Color=""/> ... (four)
//         <PictItem Type="" x="" y="" Angle="" ID="" Options=""/> ... (one per label)
//       </GrafViewInfo>
//
// Handle box of a label: with a = Angle in radians, u = (cos a, -sin a) along the text and d = (sin a, cos a)
// across it (picture pixels, y downwards), the points anchor + s·u + t·d with 0 <= s < 30 and 0 <= t < 8.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

class MyMemoryStream;
class QDomElement;
class QXmlStreamWriter;
class TDataModuleForm;
class TGrafViewInfo;

namespace GrafLabel {
constexpr int Sections = 0, Points = 1, Consumers = 2, Producers = 3;
constexpr int CategoryCount = 4;
constexpr int BoxLength = 30, BoxHeight = 8;  // handle box, picture pixels
}  // namespace GrafLabel

// sin and cos of a whole angle in degrees, exact at the quarter turns, so that a label at 90 degrees has its
// box edges on whole pixels.
void LabelSinCos(int32_t degrees, double& sine, double& cosine);

class TPictItem {
public:
    int32_t Type = 0;
    int32_t x = 0, y = 0;
    int32_t Angle = 0;  // degrees, counter-clockwise, 0 = left to right
    QString ID;         // a point's name key or a section edge's display name
    int16_t Options = 0;  // section labels: flow arrow 0 none, 1 along the text, 2 against it

    bool HitTest(const TGrafViewInfo& view, int px, int py) const;
    // False, with nothing changed, when both offsets are 0.
    bool MoveBy(int dx, int dy);
    // x and y become newValue·x / oldValue (truncated); refused (false) unless both values are above 0.
    bool Rescale(int oldValue, int newValue);

    void SaveToStream(MyMemoryStream& stream) const;
    void LoadFromStream(MyMemoryStream& stream);
    void WriteXml(QXmlStreamWriter& parent) const;
    void ReadXml(const QDomElement& element);

    bool operator==(const TPictItem&) const = default;
};

class TPictItemViewOptions {
public:
    int16_t Enabled = 1;
    int16_t DataIndex = 0;
    int32_t Color = 0;  // 0x00BBGGRR

    void SaveToStream(MyMemoryStream& stream, int16_t index) const;
    void LoadFromStream(MyMemoryStream& stream);
    void WriteXml(QXmlStreamWriter& parent, int index) const;
    void ReadXml(const QDomElement& element);

    bool operator==(const TPictItemViewOptions&) const = default;
};

class TGrafViewInfo {
public:
    static constexpr int16_t RecordKind = 65;
    static constexpr int32_t RootOwner = -1;
    static constexpr int16_t RecordVersion = 101;
    static constexpr int16_t OldRecordVersion = 100;
    static constexpr int StepCount = 5;
    static constexpr float Steps[StepCount] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

    QString ViewName;
    QString MetafileName;
    int16_t WithDimension = 0;
    float Enlargement = 1.0f;
    int16_t FontSize = 10;
    int16_t WithFrame = 0;

    // The store must be positioned on the view's entry. An empty record leaves the defaults. A wrong version
    // shows the version warning, a damaged record the data-read warning; both give false and keep what was
    // read before.
    bool LoadFromProject(TDataModuleForm* store);
    // Writes the record into the store's current entry; store errors reach the caller.
    bool SaveToProject(TDataModuleForm* store) const;
    void WriteBody(MyMemoryStream& stream, bool withVersion) const;
    // Raises the data-read error for a record that ends early.
    bool ReadBody(MyMemoryStream& stream, int16_t version);
    // Appends the GrafViewInfo element as the last child of the writer's open element.
    void WriteXml(QXmlStreamWriter& parent) const;
    // Numbers the numeric input refuses raise its error.
    void ReadXml(const QDomElement& element);

    // The largest step index whose zoom is not above Enlargement, else 0.
    int GetEnlargementIndex() const;
    // Indexes outside 0..4 are refused (false, nothing changed).
    bool SetEnlargementIndex(int index);

    // Category 0..3; any other category gives the options of category 0.
    TPictItemViewOptions& GetViewOptions(int category);
    const TPictItemViewOptions& GetViewOptions(int category) const;
    // Whether a label of this type is shown and can be hit (a type that is no category never is).
    bool CategoryEnabled(int32_t type) const;

    int LabelCount() const { return int(labels_.size()); }
    // Null for an index outside the list.
    TPictItem* GetLabel(int index);
    const TPictItem* GetLabel(int index) const;
    void AddLabel(const TPictItem& label) { labels_.push_back(label); }
    // False for an index outside the list; the other labels keep their order.
    bool DeleteLabel(int index);
    // False for an index outside the list.
    bool ReplaceLabel(int index, const TPictItem& label);
    void ClearLabels() { labels_.clear(); }
    const std::vector<TPictItem>& Labels() const { return labels_; }

private:
    std::vector<TPictItem> labels_;
    TPictItemViewOptions options_[GrafLabel::CategoryCount];
};
