#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Report templates as LibreOffice users write them, in flat OpenDocument
// (".fodt"): the section header style is the paragraph style "Phase 1 ESA"
// of its own.
class FlatOdtTemplate
{
public:
    // Style names as they stand in the document (constants, so templates
    // built during static initialisation can use them).
    static constexpr char Standard[] = "Standard";
    static constexpr char Heading[] = "Phase_20_1_20_ESA";   // "Phase 1 ESA"
    static constexpr char SpacedHeading[] = "P1";            // automatic style: Heading with space above

    struct Paragraph {
        QByteArray style;
        QByteArray xml; // the paragraph's content, as XML
    };

    // The document of `paragraphs`; `withSpacedHeading` declares the
    // automatic style SpacedHeading.
    static QByteArray Build(const QList<Paragraph> &paragraphs, bool withSpacedHeading);

    // Writes `fodt` to `fodtPath` and LibreOffice's RTF of it to `rtfPath`.
    // False when either file does not open; throws WordEngineError when the
    // conversion fails.
    static bool WriteWithRtf(const QByteArray &fodt, const QString &fodtPath, const QString &rtfPath);
};
