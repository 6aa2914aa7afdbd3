// The seed project of the fuzz targets that read project data: the shipped sample project with one hydraulic
// macro and two graph views added through the store, opened in a folder of its own. Its entries' blobs, its items and its files
// are what the program's own writers made.
#pragma once
#include "project/Myprojektdb.h"

#include <QString>
#include <memory>
#include <vector>

class DBItem;
class TGrafViewInfo;

namespace Fuzz {
// The sample project, copied into folder and opened, with the macro "M1" stored in the top macro group and
// the graph views of SeedGraphViews in the top group.
std::unique_ptr<TDataModuleForm> OpenSeedProject(const QString& folder);
// Two graph views: one with every setting away from its default and labels of sections and points at the
// four quarter turns and an odd angle, and one with the defaults and no labels.
std::vector<TGrafViewInfo> SeedGraphViews();
// The live entries of kind in the store.
std::vector<TProjektDBTableItem> EntriesOfKind(const TDataModuleForm& store, int16_t kind);
// The blob of an entry.
QByteArray BlobOf(TDataModuleForm& store, const TProjektDBTableItem& entry);
// A new project with the test records of the two fixed entries (project data and options), in folder.
std::unique_ptr<TDataModuleForm> NewProject(const QString& folder);
}  // namespace Fuzz

namespace Fuzz {
// Every section, point and hydraulic macro of the store, loaded (owned by the caller's vector).
std::vector<std::unique_ptr<DBItem>> LoadItems(TDataModuleForm& store);
}  // namespace Fuzz
