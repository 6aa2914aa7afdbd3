// What a printed PDF holds, read back with the poppler tools: the page count (pdfinfo) and the words with
// their pages and positions (pdftotext -bbox).
#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <vector>

namespace pdftext {

struct Word {
    int page;  // from 1
    double x, y;  // points from the page's top left corner
    QString text;
    double right = 0;  // the right edge, in points from the left
};

inline std::vector<Word> Words(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<Word> words;
    int page = 0;
    static const QRegularExpression token(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(4);
        text.replace(QLatin1String("&amp;"), QLatin1String("&")).replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&quot;"), QLatin1String("\""));
        words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), text, m.captured(3).toDouble()});
    }
    return words;
}

inline int Pages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline const Word* Find(const std::vector<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

// The pages on which the word stands, in order, once each.
inline std::vector<int> PagesOf(const std::vector<Word>& words, const QString& text) {
    std::vector<int> pages;
    for (const Word& w : words)
        if (w.text == text && (pages.empty() || pages.back() != w.page)) pages.push_back(w.page);
    return pages;
}

}  // namespace pdftext
