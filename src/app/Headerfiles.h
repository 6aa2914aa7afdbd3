// Column layout files (*.hdr): the user's table layouts of the registry subkey Headers of the program key,
// saved to and loaded from an INI file. The file holds one section per layout, named like its subkey, and in
// it one "name=value" line per registry value (the value "Order" and one value per column ID), the registry
// string unchanged:
//   [NetworkSectionsTitle2]
//   Order=0,30,22,28,29,2,11,31,32
//   0=20lls
// Lines end in CR LF when written; LF alone, blank lines, ";" comments and blanks around "=" are accepted
// when read. The text is written as UTF-8; a file that is not valid UTF-8 is read as code page 1250 (a
// leading byte-order mark is passed over). A TAB inside a value (a user title) is kept as it is.
//
// A file from outside is checked whole before anything is written: layout names without path separators or
// control characters (at most 64 characters), entry names "Order" or a column ID 0..32767, an order of column
// IDs, column values of at most 1024 characters without control characters; a damaged file is refused with a
// message naming its line, and the registry stays as it was. The first column of a table stays first and shown
// ("0" leads the order and is never hidden), as the column dialog keeps it. A file without layouts is refused
// with a message.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

struct THeaderLayoutFile {
    using Entries = QList<QPair<QString, QString>>;
    QList<QPair<QString, Entries>> Sections;  // in file order

    // The section of that name (created at the end when missing).
    Entries& Section(const QString& name);
    // Sets an entry, replacing one of the same name.
    void Set(const QString& section, const QString& name, const QString& value);

private:
    // Where each section and each entry of a section stands in Sections, so that a file of many layouts
    // reads in linear time; kept by Section and Set (add sections and entries only through them).
    QHash<QString, qsizetype> sectionIndex_;
    QList<QHash<QString, qsizetype>> entryIndex_;
};

// Raises Exception naming fileName and the line of the first fault.
THeaderLayoutFile ParseHeaderLayoutFile(const QByteArray& bytes, const QString& fileName);
QByteArray WriteHeaderLayoutFile(const THeaderLayoutFile& file);

// Writes every stored layout into fileName; entries already in the file stay unless a layout overwrites them.
// A file there that is damaged is refused (raises) and left as it was.
void SaveHeaderLayouts(const QString& fileName);
// Checks the whole file, then writes its layouts into the registry (values the file does not name stay).
void LoadHeaderLayouts(const QString& fileName);
// Deletes every stored layout.
void DeleteHeaderLayouts();
// Deletes the stored window placements (FormPosition, FormMaximalization, SplitPositions).
void DeleteFormPositions();
