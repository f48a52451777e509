#pragma once

#include "documents/RtfDocument.h"
#include "documents/RtfReader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "common/TempDir.h"

inline QByteArray readFixture(const QString &name)
{
    QFile f(TempDir::fixture(QStringLiteral("documents/rtf/fixtures/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The document read from `rtf`; a failure to read fails the test, with
// the reader's message and where it stopped.
inline RtfDocument readOrFail(const QByteArray &rtf, bool lenient = false)
{
    RtfReaderOptions options;
    options.lenient = lenient;
    RtfReader reader(options);
    RtfDocument doc;
    EXPECT_TRUE(reader.Read(rtf, &doc)) << reader.ErrorString().toStdString() << " at " << reader.ErrorOffset();
    return doc;
}

// The paragraphs' texts joined by "\n".
inline QString paragraphTexts(const RtfDocument &doc)
{
    QStringList texts;
    for (const RtfParagraph &p : doc.paragraphs)
        texts << p.Text();
    return texts.join(u'\n');
}

// A run's text in failure messages as its characters.
inline void PrintTo(const CompactText &text, std::ostream *out)
{
    *out << '"' << text.toString().toStdString() << '"';
}

// A readable description of a document, for failure messages.
inline std::string dumpDocument(const RtfDocument &doc)
{
    std::string s;
    for (const RtfParagraph &p : doc.paragraphs) {
        s += "[para style=" + std::to_string(p.format.style) + " set=" + std::to_string(p.format.set)
            + " end=" + std::to_string(int(p.end)) + " extra=" + p.format.extra.toStdString()
            + " row=" + p.rowDefinition.toStdString() + "]\n";
        for (const RtfInline &i : p.items) {
            s += "  kind=" + std::to_string(int(i.kind)) + " set=" + std::to_string(i.format.set)
                + " b=" + std::to_string(i.format.bold) + " f=" + std::to_string(i.format.font)
                + " fs=" + std::to_string(i.format.size) + " x=" + i.format.extra.toStdString() + " text="
                + i.text.toString().toStdString() + " inst=" + i.Object().instruction.toStdString() + " raw=" + i.RawRtf().toStdString() + " mf=" + std::to_string(i.Object().markerForm) + " mk=" + i.Object().marker.toStdString() + " fx=" + i.Object().fieldExtra.toStdString()
                + "\n";
        }
    }
    return s;
}
