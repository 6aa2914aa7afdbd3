// Every text key that the program asks for is in every shipped language file.
//
// The keys are collected from the sources under src/ and resources/:
//   - every C++ string literal that is a key: "IDS_NAME", or a numbered key "IDS_NAME+9";
//   - every placeholder "#ID_NAME#" / "#IDS_NAME#" in a string literal or a resource file;
//   - every key named in a declaration comment; a literal that is a key prefix ("IDS_POWERUNITS+", also
//     "IDS_POWERUNITS+%1") must have one, giving the numbers that follow the prefix:
//         // text keys: IDS_POWERUNITS+0..3 IDS_GLOBALERRORS+1..12,20
//     Keys built at run time without a literal can be named the same way (// text keys: IDS_A IDS_B).
//   - a literal used only as the beginning of keys built from names is declared as such:
//         // text key prefix: IDS_SS
// Comments are otherwise not read, so keys mentioned in prose are not asked for.
#include "foundation/Vqlanguages.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <QSet>
#include <gtest/gtest.h>

namespace {
struct Token {
    QString text;
    QString where;  // file:line
};

bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Splits C++ source into string literals and comments (the rest is passed over).
void Lex(const QString& src, const QString& file, QList<Token>& literals, QList<Token>& comments) {
    int line = 1;
    const qsizetype n = src.size();
    auto where = [&](int l) { return file + QLatin1Char(':') + QString::number(l); };
    // Every branch moves i past the whole token it recognised, so a quote inside a comment or a
    // slash pair inside a string never starts a token of its own. The order of the branches
    // matters only for characters that could open more than one kind.
    for (qsizetype i = 0; i < n;) {
        const QChar c = src[i];
        const QChar next = i + 1 < n ? src[i + 1] : QChar();
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const qsizetype end = src.indexOf(QLatin1Char('\n'), i);
            comments.append({src.mid(i + 2, (end < 0 ? n : end) - i - 2), where(line)});
            // The scan stops at the line end and not behind it, so that the first branch still
            // counts the newline.
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            // A comment that is never closed runs to the end of the text; i then lies beyond n and
            // the loop ends.
            if (end < 0) end = n;
            const QString body = src.mid(i + 2, end - i - 2);
            int l = line;
            // A block comment is stored as one token per line, each with its own line number,
            // because a declaration is read up to the end of its line.
            for (const QString& part : body.split(QLatin1Char('\n'))) comments.append({part, where(l++)});
            line += int(body.count(QLatin1Char('\n')));
            i = end + 2;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') &&
                   (i == 0 || !IsIdentChar(src[i - 1]) || src.mid(i - 2, 2) == QLatin1String("u8") ||
                    QStringLiteral("uUL").contains(src[i - 1]))) {
            // A raw string ends only at its own delimiter: for R"x(...)x" that is )x" and quotes
            // or backslashes inside mean nothing. The condition above accepts the encoding
            // prefixes u8, u, U and L before the R, but not an R that merely ends a longer
            // identifier.
            const qsizetype open = src.indexOf(QLatin1Char('('), i + 2);
            const QString delimiter = QLatin1Char(')') + src.mid(i + 2, open - i - 2) + QLatin1Char('"');
            qsizetype end = src.indexOf(delimiter, open);
            if (end < 0) end = n;
            const QString body = src.mid(open + 1, end - open - 1);
            literals.append({body, where(line)});
            // The token is placed at the line where the raw string opens; its inner newlines are
            // counted afterwards so that later tokens keep correct lines.
            line += int(body.count(QLatin1Char('\n')));
            i = end + delimiter.size();
        } else if (c == QLatin1Char('"')) {
            QString body;
            qsizetype j = i + 1;
            // Stopping at a newline as well limits the effect of an unpaired quote to its own
            // line.
            for (; j < n && src[j] != QLatin1Char('"') && src[j] != QLatin1Char('\n'); ++j) {
                // An escape is copied as both of its characters, so \" does not end the string.
                // The token therefore holds the source spelling, not the value that the program
                // sees at run time.
                if (src[j] == QLatin1Char('\\') && j + 1 < n) body += src[j++];
                body += src[j];
            }
            literals.append({body, where(line)});
            i = j + 1;
        } else if (c == QLatin1Char('\'') && !(i > 0 && src[i - 1].isLetterOrNumber() &&
                                               !QStringLiteral("uUL").contains(src[i - 1]))) {
            // Character literals are skipped without being stored, so that '"' does not open a
            // string. The condition above leaves out an apostrophe after a letter or digit, as in
            // 1'000, unless that letter is an encoding prefix.
            qsizetype j = i + 1;
            for (; j < n && src[j] != QLatin1Char('\'') && src[j] != QLatin1Char('\n'); ++j)
                if (src[j] == QLatin1Char('\\')) ++j;
            i = j + 1;
        } else {
            ++i;
        }
    }
}

// The name is captured without its # signs. A # with a backslash before it does not start a
// placeholder, so \#ID_X# is passed over.
const QRegularExpression kPlaceholder(QStringLiteral(R"((?<!\\)#(IDS?_[A-Za-z0-9_]+)#)"));
// The whole literal must begin with the key. "IDS_NUM+9" splits into the name, the plus sign and
// "9"; for "IDS_ONE" the last two parts are empty. The dot also matches newlines because raw
// strings may contain them.
const QRegularExpression kKeyLiteral(QStringLiteral(R"(^(IDS_[A-Za-z0-9_]+)(\+)?(.*)$)"),
                                     QRegularExpression::DotMatchesEverythingOption);
// This matches "text key:" and "text keys:", but not "text key prefix:", since the colon must
// follow directly.
const QRegularExpression kDeclaration(QStringLiteral(R"(\btext keys?:\s*(.*)$)"));
const QRegularExpression kPrefixDeclaration(QStringLiteral(R"(\btext key prefix:\s*(.*)$)"));
const QRegularExpression kDeclaredKey(QStringLiteral(R"(^(IDS?_[A-Za-z0-9_]+)(\+([0-9.,]+))?$)"));

// Collects the keys asked for, in two steps: first every comment goes through Comment, then every
// literal through Literal. Problems in declarations are gathered in errors and do not stop the
// collection.
struct Collected {
    QMap<QString, QString> keys;      // key -> first place that asks for it
    QMap<QString, QString> prefixes;  // prefix literal -> place
    // These end in "+", like the keys of prefixes, so the two can be compared directly. The
    // name-only prefixes below have no plus sign.
    QSet<QString> declaredPrefixes;
    QSet<QString> nameOnlyPrefixes;
    QStringList errors;

    void Need(const QString& key, const QString& where) {
        // The first place found is kept, so a missing key is reported once however often it is
        // used.
        if (!keys.contains(key)) keys.insert(key, where);
    }
    void Comment(const Token& t) {
        if (const auto m = kPrefixDeclaration.match(t.text); m.hasMatch()) {
            for (const QString& p : m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                nameOnlyPrefixes.insert(p);
        } else if (const auto d = kDeclaration.match(t.text); d.hasMatch()) {
            Declare(d.captured(1).trimmed(), t.where);
        }
    }
    // Call after every comment was read, so that the prefix declarations are known.
    void Literal(const Token& t) {
        // Placeholders are looked for anywhere in the literal, whether or not the literal as a
        // whole is a key.
        for (auto it = kPlaceholder.globalMatch(t.text); it.hasNext();) Need(it.next().captured(1), t.where);
        const auto m = kKeyLiteral.match(t.text);
        // A literal that merely contains a key somewhere behind other text is no request for it.
        if (!m.hasMatch()) return;
        const bool plus = m.capturedLength(2) > 0;
        const QString rest = m.captured(3);
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!plus && rest.isEmpty()) {
            // A literal declared as the mere beginning of names is not a key itself; asking for it
            // would report a key that no language file needs.
            if (!nameOnlyPrefixes.contains(m.captured(1))) Need(m.captured(1), t.where);
        } else if (plus && digits.match(rest).hasMatch()) {
            Need(m.captured(1) + QLatin1Char('+') + rest, t.where);
        } else if (plus) {
            // "IDS_UNITS+" and "IDS_UNITS+%1" both end up as "IDS_UNITS+". The numbers are unknown
            // here, so no key is asked for; the declaration has to supply them.
            const QString prefix = m.captured(1) + QLatin1Char('+');
            if (!prefixes.contains(prefix)) prefixes.insert(prefix, t.where);
        }
    }
    void Declare(const QString& body, const QString& where) {
        for (const QString& token : body.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const auto m = kDeclaredKey.match(token);
            if (!m.hasMatch() || (m.capturedLength(2) > 0 && m.capturedLength(3) == 0)) {
                errors << QStringLiteral("%1: not a key or numbered range in a text-key declaration: %2").arg(where, token);
                // A bad token is recorded and the rest of the declaration is still read, so one
                // run shows all the mistakes.
                continue;
            }
            if (m.capturedLength(2) == 0) {
                Need(m.captured(1), where);
                continue;
            }
            const QString prefix = m.captured(1) + QLatin1Char('+');
            declaredPrefixes.insert(prefix);
            for (const QString& range : m.captured(3).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // "0..2" gives two ends and "5" gives one, which then serves as both first and
                // last. The declaration IDS_UNITS+0..2,5 thus asks for the numbers 0, 1, 2 and 5.
                const QStringList ends = range.split(QStringLiteral(".."));
                bool okFirst = false, okLast = false;
                const int first = ends.value(0).toInt(&okFirst);
                const int last = ends.size() == 2 ? ends[1].toInt(&okLast) : first;
                // Refused are ends that are not numbers, more than two ends, a range running
                // backwards, and a span over 10000, which keeps a mistyped number from filling the
                // map with keys.
                if (!okFirst || (ends.size() == 2 && !okLast) || ends.size() > 2 || last < first || last - first > 10000) {
                    errors << QStringLiteral("%1: bad number range %2 in %3").arg(where, range, token);
                    continue;
                }
                for (int k = first; k <= last; ++k) Need(prefix + QString::number(k), where);
            }
        }
    }
};

QString ReadText(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty text and so adds no keys.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

Collected CollectKeys() {
    Collected c;
    const QString root = SourceDir();
    QDirIterator sources(root + QStringLiteral("/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
    // The tokens of all files are gathered before any is judged, because a prefix declared in one
    // file also applies to literals in another.
    QList<Token> literals, comments;
    while (sources.hasNext()) {
        const QString path = sources.next();
        // Cutting off the root and the slash after it leaves a path such as src/..., which is what
        // the failure messages show.
        Lex(ReadText(path), path.mid(root.size() + 1), literals, comments);
    }
    for (const Token& t : comments) c.Comment(t);
    for (const Token& t : literals) c.Literal(t);
    // Placeholders of resource templates (string tables, RTF headers, column titles).
    QDirIterator resources(root + QStringLiteral("/resources"), QDir::Files, QDirIterator::Subdirectories);
    while (resources.hasNext()) {
        const QString path = resources.next();
        // Resource files are not lexed as C++: only placeholders count in them, and splitting into
        // lines serves to give each one its line number.
        const QStringList lines = ReadText(path).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i)
            for (auto it = kPlaceholder.globalMatch(lines[i]); it.hasNext();)
                c.Need(it.next().captured(1), path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(i + 1));
    }
    return c;
}

// The order matters: the tests below take index 0 as the Hungarian default language and index 1 as
// English.
const char* const kShipped[] = {"languages/Magyar.xml", "languages/English.xml"};

// Returns false with the reason in error when the file cannot be opened, is not well-formed XML,
// or is refused by the loader. The comma expressions set the message and return false in one
// statement.
bool LoadShipped(const QString& name, TLanguage& language, QString& error) {
    QFile f(SourceDir() + QLatin1Char('/') + name);
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!f.open(QIODevice::ReadOnly)) return error = QStringLiteral("cannot be opened"), false;
    if (!doc.setContent(f.readAll(), &message, &line, &column))
        return error = QStringLiteral("not well-formed at %1:%2: %3").arg(line).arg(column).arg(message), false;
    if (!language.LoadXML(doc.documentElement(), &error)) return false;
    return true;
}
}  // namespace

TEST(TextKeys, EveryKeyTheCodeAsksForIsInEveryShippedFile) {
    const Collected c = CollectKeys();
    ASSERT_TRUE(c.errors.isEmpty()) << c.errors.join('\n').toStdString();
    // With no keys at all, for instance because the source directory was not found, nothing could
    // be missing and the test would pass without checking anything.
    ASSERT_GT(c.keys.size(), 0);

    // A prefix without declared numbers would hide its keys from the check below, so it counts as
    // a failure of its own.
    QStringList undeclared;
    for (auto it = c.prefixes.cbegin(); it != c.prefixes.cend(); ++it)
        if (!c.declaredPrefixes.contains(it.key())) undeclared << it.key() + QStringLiteral("  (") + it.value() + ')';
    EXPECT_TRUE(undeclared.isEmpty())
        << "Numbered key prefixes without a declaration of their numbers (add a comment such as\n"
           "  // text keys: IDS_POWERUNITS+0..3\n"
           "beside the code that forms the keys):\n  "
        << undeclared.join("\n  ").toStdString();

    for (const char* shipped : kShipped) {
        TLanguage language;
        QString error;
        ASSERT_TRUE(LoadShipped(shipped, language, error)) << shipped << ": " << error.toStdString();
        // All the missing keys of a file are listed before the check, so one run is enough to
        // complete it.
        QStringList missing;
        for (auto it = c.keys.cbegin(); it != c.keys.cend(); ++it)
            if (!language.Strings.contains(it.key())) missing << it.key() + QStringLiteral("  (") + it.value() + ')';
        EXPECT_TRUE(missing.isEmpty()) << missing.size() << " text keys missing from " << shipped
                                       << " (key, then where the code asks for it):\n  "
                                       << missing.join("\n  ").toStdString();
    }
}

TEST(TextKeys, ShippedFilesHoldTheSameKeysAndForms) {
    TLanguage languages[2];
    for (int i = 0; i < 2; ++i) {
        QString error;
        ASSERT_TRUE(LoadShipped(kShipped[i], languages[i], error)) << kShipped[i] << ": " << error.toStdString();
    }
    EXPECT_EQ(languages[0].Id, "Magyar");
    EXPECT_TRUE(languages[0].IsDefault);
    EXPECT_TRUE(languages[0].UserInterface);
    // Each pass looks only for what a has and b lacks, so the second pass with the roles swapped
    // is needed to find differences the other way.
    for (int i = 0; i < 2; ++i) {
        const TLanguage& a = languages[i];
        const TLanguage& b = languages[1 - i];
        QStringList only;
        for (auto it = a.Strings.cbegin(); it != a.Strings.cend(); ++it)
            if (!b.Strings.contains(it.key())) only << it.key();
        for (const TLanguageForm& form : a.Forms) {
            const TLanguageForm* other = b.FindForm(form.Name);
            if (!other) {
                only << QStringLiteral("form ") + form.Name;
                // Without the form on the other side there are no items to compare, and the one
                // entry for the form stands for them all.
                continue;
            }
            for (const TLanguageFormItem& item : form.Items) {
                bool found = false;
                for (const TLanguageFormItem& o : other->Items) found = found || o.Name == item.Name;
                if (!found) only << QStringLiteral("form item ") + form.Name + '.' + item.Name;
            }
        }
        EXPECT_TRUE(only.isEmpty()) << "In " << kShipped[i] << " but not in " << kShipped[1 - i] << ":\n  "
                                    << only.join("\n  ").toStdString();
    }
}

// A key, form or column title written twice in one file is not an error to the loader (one of the two silently
// wins), so the same key added twice with different texts would go unnoticed.
TEST(TextKeys, NoShippedFileHoldsAKeyTwice) {
    for (const char* shipped : kShipped) {
        QFile f(SourceDir() + QLatin1Char('/') + shipped);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << shipped;
        // The raw XML is read here instead of a loaded TLanguage, in which a repeated key is no
        // longer visible.
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(f.readAll())) << shipped;
        QStringList twice;
        QSet<QString> seen;
        const QDomNodeList items = doc.documentElement().firstChildElement(QStringLiteral("strings"))
                                       .elementsByTagName(QStringLiteral("item"));
        for (int i = 0; i < items.size(); ++i) {
            const QString id = items.at(i).toElement().attribute(QStringLiteral("id"));
            if (seen.contains(id)) twice << id;
            seen.insert(id);
        }
        // Forms and column titles likewise: the later one of a name silently replaces the earlier.
        for (const char* tag : {"form", "title"}) {
            // The set starts anew for each tag, so a form and a title may share a name. The tag
            // put before the name only tells the reader of the message which kind is doubled.
            QSet<QString> names;
            for (QDomElement e = doc.documentElement().firstChildElement(QLatin1String(tag)); !e.isNull();
                 e = e.nextSiblingElement(QLatin1String(tag))) {
                const QString name = QLatin1String(tag) + QLatin1Char(' ') + e.attribute(QStringLiteral("name"));
                if (names.contains(name)) twice << name;
                names.insert(name);
            }
        }
        EXPECT_TRUE(twice.isEmpty()) << shipped << " holds these keys twice:\n  " << twice.join("\n  ").toStdString();
    }
}

TEST(TextKeys, TheCollectorFindsWhatTheCodeAsksFor) {
    // The sample packs the awkward cases into five lines: a quoted key inside a comment, a quote
    // as a character literal, a digit separator, a raw string with a delimiter, and an escaped
    // placeholder. If one of them were misread, the quotes after it would pair wrongly and the
    // list of literals would differ.
    const QString src = QStringLiteral(
        "// text keys: IDS_UNITS+0..2,5 IDS_BUILT\n"
        "// text key prefix: IDS_SS\n"
        "auto a = LangText(\"IDS_ONE\"); /* \"IDS_INCOMMENT\" */ auto b = \"IDS_NUM+9\";\n"
        "auto c = LangText(QStringLiteral(\"IDS_UNITS+%1\").arg(i)); char q = '\"'; int big = 1'000;\n"
        "auto d = R\"x(#ID_RAW# \\#ID_ESCAPED#)x\"; auto e = \"IDS_SS\"; auto f = \"IDS_TWO\";\n");
    QList<Token> literals, comments;
    Lex(src, "f.cpp", literals, comments);
    QStringList texts;
    for (const Token& t : literals) texts << t.text;
    EXPECT_EQ(texts, QStringList({"IDS_ONE", "IDS_NUM+9", "IDS_UNITS+%1", "#ID_RAW# \\#ID_ESCAPED#", "IDS_SS",
                                  "IDS_TWO"}));
    // Both raw string and last literal stand on the fifth line, so this also checks that the lines
    // were counted correctly up to there.
    EXPECT_EQ(literals.last().where, "f.cpp:5");
    Collected c;
    for (const Token& t : comments) c.Comment(t);
    for (const Token& t : literals) c.Literal(t);
    EXPECT_TRUE(c.errors.isEmpty());
    // QMap returns its keys sorted, so the expected list is in that order and not in the order of
    // the source. IDS_SS is absent as a declared prefix, IDS_INCOMMENT as prose and ID_ESCAPED
    // because of its backslash.
    EXPECT_EQ(c.keys.keys(), QStringList({"IDS_BUILT", "IDS_NUM+9", "IDS_ONE", "IDS_TWO", "IDS_UNITS+0", "IDS_UNITS+1",
                                          "IDS_UNITS+2", "IDS_UNITS+5", "ID_RAW"}));
    EXPECT_EQ(c.prefixes.keys(), QStringList{"IDS_UNITS+"});
    EXPECT_TRUE(c.declaredPrefixes.contains("IDS_UNITS+"));
    c.Declare("IDS_BAD+ prose", "f.cpp:9");
    // "IDS_BAD+" has no numbers and "prose" is no key, so each gives one error.
    EXPECT_EQ(c.errors.size(), 2);
}

// Cancel has one name per language on the program's own buttons: the one Qt's own dialogs (message boxes,
// file dialogs) show in that language, beside the designed "back", "close" and "help" buttons.
TEST(TextKeys, CancelButtonsSayWhatQtsDialogsSay) {
    // The translator is only asked directly and never installed, so the texts of the running
    // application do not change.
    QTranslator qt;
    ASSERT_TRUE(qt.load(QLocale(QLocale::Hungarian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    // The word is taken from Qt's own translation, so the test follows whatever the Qt in use
    // shows in its dialogs.
    const QString hungarianCancel = qt.translate("QPlatformTheme", "Cancel");
    ASSERT_FALSE(hungarianCancel.isEmpty());
    // The first allowed text of each language is its word for Cancel, and only that one is counted
    // below; the others are accepted without being counted.
    const struct {
        const char* file;
        QStringList allowed;
    } cases[] = {
        {kShipped[0], {hungarianCancel, "Vissza", "Bezár", QString::fromUtf8("Súgó")}},
        {kShipped[1], {"Cancel", "Back", "Close", "Help"}},
    };
    for (const auto& c : cases) {
        TLanguage language;
        QString error;
        ASSERT_TRUE(LoadShipped(c.file, language, error)) << error.toStdString();
        int cancels = 0;
        for (const TLanguageForm& form : language.Forms)
            for (const TLanguageFormItem& item : form.Items) {
                if (item.Type != "TButton" || !QStringList{"Cancel", "CancelButton", "Button2"}.contains(item.Name))
                    continue;
                // PropertyIds and PropertyValues run in parallel, so the position of "Caption" in
                // the one is that of its text in the other. A button without a caption is passed
                // over.
                const qsizetype caption = item.PropertyIds.indexOf("Caption");
                if (caption < 0) continue;
                const QString text = item.PropertyValues[caption];
                EXPECT_TRUE(c.allowed.contains(text)) << c.file << " " << form.Name.toStdString() << "."
                                                      << item.Name.toStdString() << ": " << text.toStdString();
                // The comparison adds 1 for a match and 0 otherwise.
                cancels += text == c.allowed[0];
            }
        // This keeps the test from passing on nothing: if the buttons were renamed or their type
        // changed, the loop would skip them all and no text would be checked.
        EXPECT_GT(cancels, 10) << c.file;
    }
}
