// Cost-estimate codes of the device items (see the header).
#include "devicedb/Calccollector.h"

#include "platform/Codepage.h"
#include "platform/Safefile.h"

#include <QStringDecoder>
#include <algorithm>

namespace {
// The lines of a connection file without their ends, and the encoding, mark and line-end style
// SaveNewCodes needs to write them back.
struct TextFile {
    QStringList lines;
    bool utf8 = true;
    bool bom = false;
    bool crlf = true;
    bool finalNewline = true;
};

TextFile ReadTextFile(const QString& fileName) {
    const QByteArray bytes = ReadWholeFile(fileName);
    TextFile f;
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) {
        f.bom = true;
        body.remove(0, 3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // A byte-order mark settles the encoding, so the fallback to code page 1250 applies only when
    // there is no mark and decoding failed.
    if (utf8.hasError() && !f.bom) {
        f.utf8 = false;
        text = FromCp1250(body);
    }
    // One CRLF anywhere makes the whole file CRLF, and so does a text without a line break.
    f.crlf = text.contains(QStringLiteral("\r\n")) || !text.contains(QLatin1Char('\n'));
    f.finalNewline = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    f.lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped here; an empty file ends
    // up with no lines.
    if (f.finalNewline) f.lines.removeLast();
    return f;
}

bool LessNoCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }
}  // namespace

TCalcCollector::TCalcCollector(const QString& connectionFile) : fileName_(connectionFile) {
    for (const QString& line : ReadTextFile(fileName_).lines) {
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon > 0) known_.append(line.left(semicolon));
    }
    // AddCode's binary search needs this same ordering.
    std::sort(known_.begin(), known_.end(), LessNoCase);
}

void TCalcCollector::AddCode(const QString& code, const QString& name) {
    if (code.isEmpty() || code.startsWith(QLatin1Char('@'))) return;
    const auto it = std::lower_bound(known_.cbegin(), known_.cend(), code, LessNoCase);
    // lower_bound yields the first code not less than the wanted one, which may be a different
    // code, hence the comparison.
    if (it != known_.cend() && it->compare(code, Qt::CaseInsensitive) == 0) return;
    if (newCodes_.contains(code)) return;
    newCodes_.append(code);
    newNames_.append(name);
}

void TCalcCollector::SaveNewCodes() {
    // The file is read anew, so lines added to it since construction are kept.
    TextFile f = ReadTextFile(fileName_);
    for (qsizetype i = 0; i < newCodes_.size(); ++i) f.lines.append(newCodes_[i] + QStringLiteral(";\t") + newNames_[i]);
    const QString eol = f.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = f.lines.join(eol);
    if (f.finalNewline || !newCodes_.isEmpty()) text += eol;
    QByteArray bytes = f.utf8 ? text.toUtf8() : ToCp1250(text);
    if (f.bom) bytes.prepend("\xEF\xBB\xBF");
    SafeWriteFile(fileName_, bytes);
}
