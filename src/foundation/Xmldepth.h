// A bound on the nesting of XML documents, checked before a document is parsed into a DOM tree. No document
// of the program nests deeper than a few levels; a document nested thousands of levels deep costs the DOM
// parser time that grows much faster than its size, so it is refused first, in one linear pass of the
// stream reader.
#pragma once
#include <QByteArray>
#include <QString>

// Element nesting that no document of the program comes near (language files and project exports need
// fewer than 10 levels).
constexpr int MaxXmlNesting = 256;

// Raises Exception naming sourceName (and the line) when document nests elements deeper than maxDepth.
// A document that is not well-formed before that depth is left to the caller's parser to report.
void CheckXmlNesting(const QByteArray& document, const QString& sourceName, int maxDepth = MaxXmlNesting);
