// TCalcCollector: collects the cost-estimate codes of the device items that a cost-estimate connection file
// (*.ocs) does not hold yet, and appends them to it.
//
// Connection file: lines of text; a line whose first ";" stands after its first character begins with a
// known code (the text before the ";"). New codes are appended as lines "code;<TAB>name". The file is read as
// UTF-8 when it is valid UTF-8 (a byte-order mark is kept), otherwise as code page 1250, and written back in
// the encoding and with the line ends it was read with; the rewrite is a safe write.
#pragma once
#include <QString>
#include <QStringList>

class TCalcCollector {
public:
    // Reads the known codes; raises Exception when the file cannot be read.
    explicit TCalcCollector(const QString& connectionFile);

    // Ignores an empty code, a reference to a piece list ("@..."), a known code (compared without regard to
    // case) and a code already collected; otherwise collects it with its name.
    void AddCode(const QString& code, const QString& name);
    // Appends the collected codes to the file; raises Exception when it cannot be read or written.
    void SaveNewCodes();

    const QString& FileName() const { return fileName_; }
    const QStringList& KnownCodes() const { return known_; }
    const QStringList& NewCodes() const { return newCodes_; }
    const QStringList& NewNames() const { return newNames_; }

private:
    QString fileName_;
    QStringList known_;  // sorted without regard to case
    QStringList newCodes_;
    QStringList newNames_;
};
