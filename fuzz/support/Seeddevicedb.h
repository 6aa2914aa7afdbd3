// Seeds of the device-database fuzz targets: the shipped starter source and a source with item and global
// macros, read by the item readers and stored by the store's writers.
#pragma once
#include "devicedb/Devicedbitem.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace Fuzz {
// Device XML sources written for the seeds, the shipped starter source first.
std::vector<QByteArray> DeviceXmlSources();
// Every item that the readers take from an XML source.
std::vector<std::unique_ptr<DeviceDBItem>> ReadDeviceItems(const QByteArray& xml);
// Builds a device database file from every item of the sources in folder and returns its bytes.
QByteArray SeedDeviceDatabase(const QString& folder);
}  // namespace Fuzz
