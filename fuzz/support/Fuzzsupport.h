// What every fuzz target shares: the start-up of a headless program (a QApplication on the offscreen
// platform, temporary XDG folders, the shipped English texts, message boxes answered by their default button
// without a word, Qt's warnings dropped, the built-in column templates), a scratch folder for readers that
// open files, and the seed corpus.
//
// A target is one file fuzz/NAME.cpp that defines LLVMFuzzerTestOneInput and FuzzSeeds. FuzzSeeds writes the
// target's seed inputs with the program's own writers; it runs when the target is started with the
// environment variable VISTREL_FUZZ_SEEDS naming a folder, which receives one file per seed, and the target
// then ends without fuzzing (scripts/fuzz.sh does this before each run).
#pragma once
#include "platform/Exception.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// Receives one seed: a file name (unique within the target) and its bytes.
using SeedSink = std::function<void(const QString& name, const QByteArray& bytes)>;

// Defined by each target.
void FuzzSeeds(const SeedSink& seed);

namespace Fuzz {
QByteArray Bytes(const uint8_t* data, size_t size);
// An empty folder for this input (the same path every time, emptied on each call).
QString FreshFolder();
// Writes bytes as folder/name; returns the path.
QString WriteFile(const QString& folder, const QString& name, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// A file of the source tree (examples, languages), by its path below the source folder.
QByteArray SourceFile(const QString& relativePath);
// Runs a reader as the program's command around it does: the program's own exception (a reader's clear
// message) ends it; anything else escapes and is a finding.
template <typename Reader>
void Guarded(Reader&& reader) {
    try {
        reader();
    } catch (const Exception&) {
    }
}
}  // namespace Fuzz
