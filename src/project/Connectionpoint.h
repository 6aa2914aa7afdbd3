// A connection point: the name of one end of an air path, the network point at which a hydraulic element
// begins or ends. The name may hold path macros, two-character placeholders (the language texts of
// IDS_PATHMACROID, IDS_PARTPATHMACROID, IDS_ITEMNAMEMACROID and IDS_ROOMMACROID) that stand for the group
// path, the part path and the item name of the section; ExpandMacros turns a stored name into the node name
// that the calculation and the lists use. The stored name keeps the macros.
//
// Binary form (inside the owner's record, which states version 51): the name as one item string, nothing
// else. XML form:
//   <ConnectionPoint Index="0|1"> <Name>escaped name</Name> </ConnectionPoint>
#pragma once
#include <QString>
#include <cstdint>

class MyMemoryStream;
class QDomElement;
class QXmlStreamWriter;

// The four macro texts of the active language, looked up once for a run of expansions (a network check
// expands two names per section).
struct TPathMacroTexts {
    QString path, partPath, itemName, room;
    static TPathMacroTexts Current();
};

class TConnectionPoint {
public:
    static constexpr int16_t RecordVersion = 51;

    void Clear() { name_.clear(); }
    QString GetName() const { return name_; }
    void SetName(const QString& name) { name_ = name; }

    // Only version 51 is read; any other version shows IDS_VERSIONERR, leaves the name and returns false.
    bool LoadFromStream(MyMemoryStream& stream, int16_t version);
    bool SaveToStream(MyMemoryStream& stream) const;
    // Reads a ConnectionPoint element: the last Name child wins; without one the name stays.
    void ReadXML(const QDomElement& element);
    // Writes a ConnectionPoint element with the Index attribute at the writer's position.
    void WriteXML(QXmlStreamWriter& writer, int16_t index) const;

    // The name with the path and part-path macros replaced and, with itemMacros, the item-name and room
    // macros. Each replacement continues its search after the inserted value, so that a value that holds
    // the very macro it replaces cannot make the expansion endless.
    static QString ExpandMacros(const QString& name, const QString& path, const QString& partPath,
                                const QString& itemName, bool itemMacros);
    // The same with macro texts fetched beforehand.
    static QString ExpandMacros(const QString& name, const TPathMacroTexts& macros, const QString& path,
                                const QString& partPath, const QString& itemName, bool itemMacros);

private:
    QString name_;
};
