// Writing the record of one of the two fixed entries of a project (kind 0 project data, kind 1 project
// options): the first live entry of the kind in the root group receives the record; when the project has
// no such entry it is created (owner 0, id 0, as a new project holds it) instead of the record being lost.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

class TDataModuleForm;

// With ownStep the write is a store step of its own with the given caption. Returns true.
bool WriteRecordEntry(TDataModuleForm& store, int16_t kind, const QString& nameWhenCreated, const QByteArray& record,
                      bool ownStep, const QString& caption);
