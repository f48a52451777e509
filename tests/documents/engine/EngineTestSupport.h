#pragma once

#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "documents/RtfWordEngine.h"
#include "documents/WordEngineError.h"

#include "common/HandMadeZip.h"
#include "common/TempDir.h"
#include "common/TestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <gtest/gtest.h>

namespace enginetest {

// A report template: three headings in the section header style, which
// also answers to the alias "ESA Heading", with body text around them.
inline const char *const TemplateRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\r\n"
    "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\r\n"
    "{\\colortbl;\\red255\\green0\\blue0;}\r\n"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\sb240\\b\\f1\\fs28\\sbasedon0\\snext0 Phase 1 ESA,ESA Heading;}"
    "{\\s2\\i\\sbasedon0 heading 2;}}\r\n"
    "\\paperw12240\\margl1800\\margr1800\r\n"
    "\\pard\\plain\\s0 Phase I Environmental Site Assessment\\par\r\n"
    "\\pard\\plain\\s1\\sb240\\b\\f1\\fs28 Site Description\\par\r\n"
    "\\pard\\plain\\s0 The site lies north of the river.\\par\r\n"
    "\\pard\\plain\\s1\\sb240\\b\\f1\\fs28 Records Review\\par\r\n"
    "\\pard\\plain\\s0 Records were reviewed.\\par\r\n"
    "\\pard\\plain\\s2\\i Not a heading\\par\r\n"
    "\\pard\\plain\\s1\\sb240\\b\\f1\\fs28 Appendix A - Phase I Questionnaire\\par\r\n"
    "\\pard\\plain\\s0 End.\\par\r\n"
    "}";

inline const QString Title = QStringLiteral("Phase I Environmental Site Assessment");
inline const QStringList Headings{QStringLiteral("Site Description"), QStringLiteral("Records Review"),
                                  QStringLiteral("Appendix A - Phase I Questionnaire")};

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline QByteArray picture(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// A zip archive enough to be taken for a .docx.
inline QByteArray minimalDocx()
{
    return HandMadeZip::Stored(
        {{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<r/>"}, {"word/document.xml", "<w:document/>"}});
}

// An engine whose AppShow only notes what it would have opened.
struct TestEngine {
    QList<QUrl> shown;
    bool openerWorks = true;
    RtfWordEngine engine{[this](const QUrl &url) {
        shown << url;
        return openerWorks;
    }};
    RtfWordEngine *operator->() { return &engine; }
};

inline QString errorOf(const std::function<void()> &command)
{
    try {
        command();
    } catch (const WordEngineError &error) {
        return error.message().isEmpty() ? QStringLiteral("(empty message)") : error.message();
    }
    return QString();
}

// The document in a file, as our reader sees it.
inline RtfDocument readDocument(const QString &path)
{
    QString error;
    const auto doc = RtfReader::Parse(readFile(path), &error);
    EXPECT_TRUE(doc.has_value()) << error.toStdString();
    return doc.value_or(RtfDocument());
}

// Paragraph texts with the name of each paragraph's style ("" for none).
inline QList<QPair<QString, QString>> styledParagraphs(const RtfDocument &doc)
{
    QList<QPair<QString, QString>> result;
    for (const RtfParagraph &p : doc.paragraphs) {
        QString style;
        if (p.format.set & RtfParaFormat::StyleBit) {
            if (const RtfStyle *s = doc.FindStyle(p.format.style))
                style = s->Names().value(0);
        }
        result.append({p.Text(), style});
    }
    return result;
}

// Runs the heading search as the merge and the keyword check do and
// returns each found heading's text (as GetText$ gives it).
inline QStringList findHeadings(WordEngine &engine, const QString &style)
{
    QStringList found;
    engine.StartOfDocument();
    engine.EditFindClearFormatting();
    engine.EditFindStyle(style);
    engine.EditFind();
    while (engine.EditFindFound() != 0 && found.size() < 1000)
    {
        found << engine.GetText(engine.GetSelStartPos(), engine.GetSelEndPos());
        engine.EditFind();
    }
    return found;
}

} // namespace enginetest
