#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class LibreOfficeConverter;

// Reads documents the program wrote the way an outside reader would, through
// LibreOffice: as plain text, or as paragraphs with their paragraph style
// names (for heading order and styles). All calls of one test process share
// one LibreOffice profile; each call is one LibreOffice run, so read several
// documents in one call where a test can. Throws WordEngineError.
class LibreOfficeReader
{
public:
    struct Paragraph {
        QString style;     // the style's display name, e.g. "Phase 1 ESA"
        QString text;      // tabs as "\t", line breaks as "\n"
        bool heading = false; // an outline heading (text:h)
        bool inFrame = false; // inside a frame or text box (draw:frame)
    };

    static bool Available();
    // The converter of this test process.
    static LibreOfficeConverter &Converter();

    static QString Text(const QString &path);
    static QStringList Texts(const QStringList &paths);

    static QList<Paragraph> Paragraphs(const QString &path);
    static QList<QList<Paragraph>> Paragraphs(const QStringList &paths);
    // The paragraphs of a flat OpenDocument text (".fodt").
    static QList<Paragraph> ParseFlatOdt(const QByteArray &xml);
    // The texts of the paragraphs in the style, in document order.
    static QStringList TextsInStyle(const QList<Paragraph> &paragraphs, const QString &style);
};

// Skips the current test when LibreOffice is not installed.
#define RD_REQUIRE_LIBREOFFICE()                                                   \
    do {                                                                           \
        if (!LibreOfficeReader::Available())                                      \
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";             \
    } while (false)
