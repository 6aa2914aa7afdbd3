// BrivolaDBItem (type code 14): an air-path element of the device database, a product family offered in
// several sizes: window or door openings (WindowDBItem), fans (FanSubType), chimneys and shafts built from
// duct pieces (SectionSubType) and air inlets (AirInflowSubType). The item's kind chooses which list its
// operations consult; the readers accept every kind of size in any item.
//
// Units: volume flow V in m³/h, pressure loss in Pa, gap length in m, a12 in m³/h per m of gap at 1 Pa.
// Loss laws:
//   opening   dp = (|V| / (a12 · l))^1.5 with the sign of V; a gap without coefficient or length gives 0
//   air inlet dp = P(|V|), beyond Limit (> 0) P(Limit) · (|V| / Limit)², with the sign of V
//   fan       dp = P(V), beyond Limit (> 0) P(±Limit) · (V / Limit)², not mirrored (P(0) = c0)
//   with P(x) = c0 + c1·x + ... + c6·x⁶.
//
// Record (packed by the item base; little-endian; chunks: tag int16, payload length uint16, payload):
//   version int16 (1)
//   101  type index int16, NameBase item string
//   102  one per opening:   SizeName, FullName item strings; a12, Openeda12, Length, InitialVolume floats
//   105  one per air inlet: SizeName, FullName; Limit, InitialVolume; c0..c6 floats
//   103  one per fan:       as 105
//   104  one per duct piece: the SectionSubType record
//   100  end, no length
// Version 0 records hold code page 1250 strings. Each chunk is read within its length; a chunk of another
// tag is skipped by its length.
//
// Device XML:
//   <BrivolaDBItem Type="Window|Fan|Tunnel|AirIntake"> <ItemHeader>...</ItemHeader> <NameBase>..</NameBase>
//     <WindowSubType><SizeName/><FullName/><a12/><Openeda12/><Length/><InitialVolume/></WindowSubType>
//     <FanSubType|AirInflowSubType><SizeName/><FullName/><Limit/><InitialVolume/><Polinom n="0..6"/>..
//     <SectionSubType CrossType="Circle|Square"><SizeName/><FullName/><Length/><Roughness/><ResistValue/>
//       <d/><A/><B/></SectionSubType>
//   </BrivolaDBItem>
// SizeName, FullName and NameBase pass the language filter and the macros; NameBase loses one pair of
// enclosing double quotes. The writer writes every size, so that an exported item reads back whole.
#pragma once
#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbitem.h"
#include "devicedb/Sectionsubtype.h"

#include <QString>
#include <QStringList>
#include <vector>

// One size of a window or door opening.
class WindowDBItem {
public:
    QString SizeName;
    QString FullName;
    float a12 = 0;            // closed, m³/h per m of gap at 1 Pa
    float Openeda12 = 0;      // opened
    float Length = 0;         // gap length, m
    float InitialVolume = 0;  // m³/h

    long double WindowPressureLoss(double V) const;
    int SaveToStream(MyMemoryStream& stream) const;
    int LoadFromStream(MyMemoryStream& stream);
    bool ReadXML(TDeviceXmlParser& parser);
    void WriteXML(TXMLWriter& writer) const;
};

// One size of a fan or an air inlet: a polynomial of the pressure (Pa) over the volume flow (m³/h).
class PolynomialSubType {
public:
    QString SizeName;
    QString FullName;
    float Limit = 0;          // m³/h; 0 or less: no limit
    float Polinom[7] = {};    // c0 the constant term
    float InitialVolume = 0;  // m³/h

    long double Polynomial(long double x) const;
    int SaveToStream(MyMemoryStream& stream) const;
    int LoadFromStream(MyMemoryStream& stream);
    bool ReadXML(TDeviceXmlParser& parser);
    void WriteXML(TXMLWriter& writer, const QString& element) const;
};

class AirInflowSubType : public PolynomialSubType {
public:
    long double AirInflowPressureLoss(double V) const;
};

class FanSubType : public PolynomialSubType {
public:
    long double FanPressureLoss(double V) const;
};

class BrivolaDBItem : public DeviceDBItem {
public:
    enum Kinds : int16_t { Window = 0, Fan = 1, Tunnel = 2, AirIntake = 3, UnknownKind = 4 };

    BrivolaDBItem(const QString& name, const QString& groupPath);

    bool ReadXML(TDeviceXmlParser& parser) override;
    void WriteXML(TXMLWriter& writer) override;
    int SaveToStream(MyMemoryStream& stream) override;
    int LoadFromStream(MyMemoryStream& stream) override;
    void ShowView(QObject* owner) override;
    bool HasTypeMask() const override { return true; }
    uint16_t TypeMask() const override;
    // The item's node and one size node (data -1) per size of its kind.
    DeviceTreeSink::Node AddToTree(DeviceTreeSink& tree, DeviceTreeSink::Node parent) override;

    // The first size of that list with exactly that SizeName, whatever the item's kind; null when none.
    const WindowDBItem* FindWindow(const QString& sizeName) const;
    const AirInflowSubType* FindAirInflow(const QString& sizeName) const;
    const FanSubType* FindFan(const QString& sizeName) const;
    const SectionSubType* FindSection(const QString& sizeName) const;

    // The SizeNames of the item's kind, in list order.
    QStringList SizeNames() const;
    // The full name of a size of the item's kind: its FullName, or one made from NameBase (see the source).
    QString SubItemFullName(const QString& sizeName) const;
    // The loss (Pa) of a size of the item's kind at V (m³/h) and T (°C); 0 when there is none.
    long double SubItemPressureLoss(const QString& sizeName, double V, double T);
    QString SubItemDescription(const QString& sizeName) const;

    int16_t Version = 1;
    int16_t TypeIndex = UnknownKind;
    QString NameBase;
    std::vector<WindowDBItem> Windows;
    std::vector<AirInflowSubType> AirInflows;
    std::vector<FanSubType> Fans;
    std::vector<SectionSubType> Sections;
};

// "Window", "Fan", "Tunnel", "AirIntake" for the kinds 0..3; "Other" for any other.
QString BrivolaKindName(int kind);

QString WindowDescription(const WindowDBItem& window);
QString FanDescription(const PolynomialSubType& fan);
QString AirInflowDescription(const PolynomialSubType& inlet);

// The air-path element cache of the run.
TDBCacheMap<BrivolaDBItem>& BrivolaCache();

// The size of an air-path element of the device database whose full name (SubItemFullName) is fullName:
// the items of the catalogue of type 14 are searched in catalogue order through the cache. False when none
// has such a size (or there is no database); items that cannot be loaded are passed over.
bool FindAirPathSize(const QString& fullName, QString& itemName, QString& sizeName);
