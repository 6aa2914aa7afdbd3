// The nesting bound of XML documents (see Xmldepth.h).
#include "foundation/Xmldepth.h"

#include "platform/Exception.h"
#include "platform/Systemtext.h"

#include <QDir>
#include <QXmlStreamReader>

// Reads the document once with a pull reader, counting the open elements, and throws at the first
// start tag that goes deeper than maxDepth; with a limit of 2, a third nested element is refused.
// Malformed input puts the reader into its error state, where atEnd() is true, so the loop ends
// without an exception.
void CheckXmlNesting(const QByteArray& document, const QString& sourceName, int maxDepth) {
    QXmlStreamReader reader(document);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maxDepth)
                // text keys: IDS_XMLTOODEEP
                throw Exception(PlatformText(QStringLiteral("IDS_XMLTOODEEP"),
                                             QStringLiteral("The XML document %s nests its elements more than %s levels deep (line %s); it is not read."),
                                             {QDir::toNativeSeparators(sourceName), QString::number(maxDepth),
                                              QString::number(reader.lineNumber())}));
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
}
