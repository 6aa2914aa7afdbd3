// SectionSubType: one duct or shaft piece of a chimney-type element (a straight run of round or rectangular
// section with a wall roughness and a local loss coefficient) and its pressure loss.
//
// Binary record (no version or length of its own; the owner's chunk 104 carries it; little-endian):
//   SizeName item string | FullName item string | CrossType int16 | Length, Roughness, ResistValue, d, A, B,
//   last loss: seven floats
// Project XML:  <SectionSubType CrossType="Circle|Square"><FullName/><SizeName/><Length/><Roughness/>
//   <ResistValue/><d/><A/><B/></SectionSubType>  (numbers with 7 significant digits; plain numbers on reading)
// Device XML: the same element read by the pull parser; SizeName and FullName pass the language filter and
//   the macros, the numbers may be expressions.
//
// Units: Length, d, A, B in m; Roughness in mm (absolute wall roughness); volume flow in m³/h; loss in Pa.
// Loss: dp = (lambda·L/D + zeta) · rho/2 · w², with the mean velocity w, the hydraulic diameter D,
// Re = w·D/nu (nu the kinematic viscosity of air in m²/s) and lambda after Colebrook-White.
#pragma once
#include "foundation/Mymemorystream.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QDomElement;
class QXmlStreamWriter;
class TDeviceXmlParser;
class TListHeaderFormat;
class TListHeaderFormatCol;
class TXMLWriter;

class SectionSubType {
public:
    enum CrossTypes : int16_t { Circle = 0, Square = 1, UnknownShape = 2 };

    QString SizeName;
    QString FullName;
    int16_t CrossType = Circle;
    float Length = 0;       // m
    float Roughness = 0;    // mm
    float ResistValue = 0;  // zeta, dimensionless
    float d = 0;            // m, inner diameter of a round piece
    float A = 0;            // m, first side of a rectangular piece
    float B = 0;            // m, second side
    float LastLoss = 0;     // Pa, of the latest SectionPressureLoss

    // Loss in Pa at the volume flow V (m³/h, signed) and temperature T (°C), with the air properties of the
    // device database's medium "IDS_AIR" (the defaults of a new medium object when there is none). Kept as
    // LastLoss. A piece without cross-section (HasCrossSection false) gives 0.
    long double SectionPressureLoss(double V, double T);
    // The same with given air properties: density rho in kg/m³, kinematic viscosity nu in m²/s.
    long double PressureLoss(double V, double rho, double nu);
    bool HasCrossSection() const;
    double Area() const;               // m²
    double HydraulicDiameter() const;  // m

    int SaveToStream(MyMemoryStream& stream) const;
    int LoadFromStream(MyMemoryStream& stream, int16_t version = 0);
    // Appends the element to the writer's current element / to parent.
    void WriteXML(QXmlStreamWriter& writer) const;
    void WriteXML(QDomElement& parent) const;
    // Reads a SectionSubType element; raises Exception on a bad number.
    void ReadXML(const QDomElement& element);
    // On a SectionSubType start tag of the device XML; false when the document ends first.
    bool ReadDeviceXML(TDeviceXmlParser& parser);
    // The device XML form, on a line of its own (indented by 2).
    void WriteDeviceXML(TXMLWriter& writer) const;

    // The cell of the pieces table for the column's ID (0 name, 1 size, 2 length, 3 zeta, 4 roughness,
    // 5 last loss).
    void CellText(const TListHeaderFormatCol& column, QString& text) const;
    // The row of a list: the cell of display position 0 (when visible) is the caption, the cells of the
    // other visible positions the sub-items. Without a format both stay empty.
    void RowTexts(const TListHeaderFormat* format, QString& caption, QStringList& subItems) const;
};

// The friction factor after Colebrook-White: Re (below 2300 taken as 2300), roughness in mm, hydraulic
// diameter in m; ten fixed-point steps on 1/sqrt(lambda).
long double ColebrookFriction(long double Re, double roughness, double D);
// "Length: 12,5 m; Roughness: 0,1 mm; ..." in the user's language and decimal separator, four significant digits;
// the diameter for a round piece, the two sides for a rectangular one.
QString SectionDescription(const SectionSubType& piece);
