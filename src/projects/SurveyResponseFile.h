#pragma once

#include "SAnswer.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The survey response file (".esa") the handheld writes: the path of the
// questionnaire file on the handheld, a string record the desktop does not
// use, then the answers with their instances. The file comes from outside,
// so every count is checked against the bytes that remain before it is used.
class SurveyResponseFile
{
public:
    struct Contents
    {
        QString QuestionnairePath; // the handheld's path, decoded as Windows-1252
        std::vector<SAnswer> Answers;
    };

    static constexpr int MaxPathBytes = 259;
    // Smallest records: five empty string records, five integers, ten flags
    // (and for an answer its Visited flag and instance count).
    static constexpr int MinAnswerRecordBytes = 55;
    static constexpr int MinInstanceRecordBytes = 50;

    // Parses a whole file. False with the reason when it is cut or damaged,
    // or goes on after its last answer record.
    static bool Parse(const QByteArray &bytes, Contents &contents, QString *error = nullptr);
    // Reads a file whole; false with the reason when it cannot be read.
    static bool ReadFile(const QString &path, QByteArray &bytes, QString *error = nullptr);
};
