#pragma once

// Questions and report texts the find tests of the core and of the search
// window share.

#include "QuestionnaireFixture.h"
#include "documents/RtfText.h"
#include "questionnaires/FindInQuestions.h"

#include <ostream>

inline void PrintTo(const FindHit &hit, std::ostream *os)
{
    *os << '{' << hit.QuestionIndex << ": " << hit.Text.toStdString() << '}';
}

inline tagRQuestion MakeQuestion(const QString &text, const QString &keyword)
{
    tagRQuestion q;
    q.Question = text;
    q.ReportSection = keyword;
    return q;
}

inline QString Rtf(const QString &plain)
{
    return QString::fromLatin1(RtfText::FromPlainText(plain));
}

// Three questions and four report-text entries; the last entry has no
// question (the stream can hold more entries than there are questions).
inline tagTEMPLATEHEADER SampleHeader()
{
    tagTEMPLATEHEADER header;
    header.Name = QStringLiteral("Phase I");
    header.Questions = {
        MakeQuestion(QStringLiteral("Are there Storage Tanks on site?"), QStringLiteral("Storage Tanks")),
        MakeQuestion(QStringLiteral("Tankers parked nearby?"), QStringLiteral("Site Description")),
        MakeQuestion(QStringLiteral("Describe the site"), QStringLiteral("0")),
    };
    header.ReportTexts.Resize(4);
    header.ReportTexts.SetReportText(0, 1, Rtf(QStringLiteral("Tank #3 leaked.")));
    header.ReportTexts.SetReportText(2, 0, Rtf(QStringLiteral("x")));
    header.ReportTexts.SetReportText(3, 0, Rtf(QStringLiteral("orphan tank text")));
    return header;
}

