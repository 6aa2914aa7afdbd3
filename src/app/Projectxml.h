// The whole project as one XML document, and reading such a document back into an open project.
//
// Document (UTF-8):
//   <Vistrel32Project>
//     <ProjektData>...</ProjektData>                 the project data
//     <ProjektOptions ...>...</ProjektOptions>       the options, whole (pressure, standard temperatures,
//                                                    modes with their temperatures)
//     <NormalSection>...</NormalSection> ...         every section, its ItemHeader naming its group path
//     <Point>...</Point> ...                         every point, likewise
//     <HydraulicMakro>...</HydraulicMakro> ...       every hydraulic macro of the top group
//     <Network ...>...</Network>                     the network settings (the defaults when none is stored)
//     <GrafViewInfo>...</GrafViewInfo> ...           every stored graph view, its ViewName child naming its
//                                                    entry in the top group
//   </Vistrel32Project>
// Group paths are the group names from the root down, each followed by "\".
// The import takes the children of any document element and skips those it does not know (names compared
// exactly).
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

class TDataModuleForm;
class TProjektData;
class TProjektOptions;

// The document of the project held by store, data and options. An item, macro or graph view whose record
// cannot be read is left out and named in skipped (as "<element> \"name\"").
QByteArray ProjectXmlBytes(TDataModuleForm& store, const TProjektData& data, const TProjektOptions& options,
                           QStringList* skipped = nullptr);
// Writes it safely (temporary file, then rename); raises Exception when the file cannot be written. Returns
// what was left out.
QStringList ExportProjectXml(const QString& fileName, TDataModuleForm& store, const TProjektData& data,
                             const TProjektOptions& options);

struct TProjectXmlImport {
    int stored = 0;          // items, macros, views and records stored
    QStringList failed;      // one line per element that could not be read or stored
};

// Reads a project document into the open project, in one store step (IDS_SSIMPORTFROMFILE): the project
// data and options are taken into data and options and written into the store within the step; sections
// and points go into their group paths (created where missing), replacing an item of the same name in the
// same group; macros and graph views go to the top group, replacing one of the same name. An element that cannot be read or stored is listed in
// the result and the others are imported. Raises Exception before the step when the document is not XML;
// a failure that ends the import (a group path or the network record that cannot be stored) raises after
// the step was closed with what was stored until then. A document nested deeper than any export is refused
// before it is parsed. sourceName names the document in the messages.
TProjectXmlImport ImportProjectXml(const QByteArray& document, TDataModuleForm& store, TProjektData& data,
                                   TProjektOptions& options, const QString& sourceName = {});
// An export file larger than this is refused before it is read.
constexpr qint64 MaxProjectXmlSize = 256ll << 20;
TProjectXmlImport ImportProjectXml(const QString& fileName, TDataModuleForm& store, TProjektData& data,
                                   TProjektOptions& options);
