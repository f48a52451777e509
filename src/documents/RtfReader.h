#pragma once

#include "RtfDocument.h"
#include "RtfTokenizer.h"

#include <QByteArrayView>
#include <QString>

struct RtfReaderOptions {
    // Lenient reading, for RTF that other programs put together (the report
    // output's rewritten clipboard texts): a stray "}" is passed over, text
    // after the document's last "}" is read on, and groups still open at the
    // end are closed. Strict reading refuses all three.
    bool lenient = false;
    // Reading ends where the document's group closes and whatever follows
    // is passed over, as word processors do with a stray "}" that ends a
    // file early (documents opened or inserted, pasted fragments; not
    // stored texts). With lenient reading, groups left open are still closed.
    bool endAtDocumentEnd = false;
    RtfLimits limits;
};

// Parses RTF into an RtfDocument, iteratively. Malformed or hostile input
// gives false with a message; the document is then left empty.
class RtfReader
{
public:
    explicit RtfReader(const RtfReaderOptions &options = RtfReaderOptions()) : m_options(options) {}

    bool Read(QByteArrayView input, RtfDocument *document);
    QString ErrorString() const { return m_error; }
    qsizetype ErrorOffset() const { return m_errorOffset; }

    // Convenience: the document of a text, or nullopt.
    static std::optional<RtfDocument> Parse(QByteArrayView input, QString *error = nullptr,
                                            const RtfReaderOptions &options = RtfReaderOptions());

private:
    RtfReaderOptions m_options;
    QString m_error;
    qsizetype m_errorOffset = -1;
};
