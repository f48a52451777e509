#pragma once

#include "projects/SurveyResponseFile.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// The start of a survey file as the import reads it on the handheld: a
// 32-bit count n, n bytes of the questionnaire file's path (Windows-1252, no
// terminator) and the 32-bit question count.
struct SurveyFileHeader
{
    QString Path;
    qint32 QuestionCount = 0;

    // Longest path accepted, in bytes: the same limit as the import of the
    // whole file.
    static constexpr qint32 MaxPathBytes = SurveyResponseFile::MaxPathBytes;

    // Nothing when n is negative, above MaxPathBytes or beyond the bytes,
    // or the question count is cut off.
    static std::optional<SurveyFileHeader> Read(const QByteArray &bytes);
    // The questionnaire's name in a path: after the last "\" up to the last
    // "." after it; empty when either is missing.
    static QString QuestionnaireName(const QString &path);
};
