#pragma once

// A template file and the word-engine commands of reading its headings,
// shared by the core tests and the keyword window's tests.

#include "QuestionnaireFixture.h"
#include "questionnaires/ReportTemplateHeadings.h"
#include "testing/RecordingWordEngine.h"

#include <QFile>

inline const QString Style = QStringLiteral("Phase 1 ESA");

inline QString S(const char *text) { return QString::fromUtf8(text); }

class ReportTemplateHeadingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file(QStringLiteral("Site Template.doc"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("template");
    }

    // The commands of one complete read of the scripted headings, whose
    // selections are given as start/end pairs.
    QStringList readCommands(const std::vector<std::pair<int, int>> &selections) const
    {
        QStringList commands{S("FileOpen(\"") + path + S("\")"), S("EditFindClearFormatting"),
                             S("EditFindStyle(\"Phase 1 ESA\")"), S("EditFind")};
        for (const auto &[start, end] : selections)
            commands << S("EditFindFound") << S("GetSelStartPos") << S("GetSelEndPos")
                     << S("GetText(%1, %2)").arg(start).arg(end) << S("EditFind");
        commands << S("EditFindFound") << S("FileExit(2)");
        return commands;
    }

    TempDir dir;
    QString path;
    ScopedPrompts prompts;
    ScopedRecordingWordEngine word;
};

inline tagRQuestion WithKeyword(const QString &keyword)
{
    tagRQuestion q;
    q.Question = S("Question");
    q.ReportSection = keyword;
    return q;
}

