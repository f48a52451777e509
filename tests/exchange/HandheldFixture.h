#pragma once

#include "projects/ProjectStoreFixture.h"

#include "exchange/DeviceNameList.h"
#include "exchange/RapiBinding.h"
#include "exchange/TransferJobs.h"
#include "questionnaires/QuestionnaireList.h"
#include "testing/ScriptedPromptService.h"
#include "common/RunUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>
#include <chrono>
#include <functional>
#include <thread>

inline const RapiBinding &HandheldLink()
{
    static const RapiBinding binding(QStringList{QStringLiteral(RD_RAPI_LIBRARY)});
    return binding;
}

inline QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// A string record: count N (units plus a terminating zero), the units, the zero.
inline QByteArray Wide(const QByteArray &latin)
{
    QByteArray b = Le32(quint32(latin.size() + 1));
    for (char c : latin)
        b += QByteArray(1, c) + QByteArray(1, '\0');
    return b + QByteArray(2, '\0');
}

// A survey file for the questionnaire file `questionnairePath` on the
// handheld, with one answer whose first string is `text`.
inline QByteArray SurveyFile(const QByteArray &questionnairePath, const QByteArray &text)
{
    QByteArray answer = Wide(text) + Wide("") + Wide("") + Wide("") + Wide("b");
    for (int i = 0; i < 5; ++i)
        answer += Le32(quint32(i * 3));
    answer += QByteArray("\x01\0\0\0\0\0\0\0\0\x01", 10) + QByteArray(1, '\x01') + Le32(0);
    return Le32(quint32(questionnairePath.size())) + questionnairePath + Wide("unused") + Le32(1) + answer;
}

// A questionnaire database with stored questionnaires, an open project and
// a folder that stands for the handheld.
class HandheldFixture : public ProjectStoreFixture
{
protected:
    void SetUp() override
    {
        ProjectStoreFixture::SetUp();
        ASSERT_TRUE(HandheldLink().IsUsable()) << HandheldLink().Problem().toStdString();
        deviceRoot = dir.file(QStringLiteral("device"));
        ASSERT_TRUE(QDir().mkpath(deviceRoot));
        previousPrompts = PromptService::Install(&prompts);
    }
    void TearDown() override
    {
        jobs.CancelAll();
        PromptService::Install(previousPrompts);
        ProjectStoreFixture::TearDown();
    }

    void loadQuestionnaires()
    {
        ASSERT_TRUE(questionnaires.LoadQuestionnaireList(questionDB).Ok());
    }

    // The local file that stands for a handheld path.
    QString local(const QString &devicePath) const
    {
        QString relative = devicePath;
        relative.replace(u'\\', u'/');
        while (relative.startsWith(u'/'))
            relative.remove(0, 1);
        return QDir(deviceRoot).filePath(relative);
    }
    void put(const QString &devicePath, const QByteArray &bytes) const
    {
        const QString path = local(devicePath);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray get(const QString &devicePath) const
    {
        QFile file(local(devicePath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString &devicePath) const { return QFileInfo::exists(local(devicePath)); }

    // Texts of the message boxes shown with this caption.
    QStringList shown(const QString &caption) const
    {
        QStringList out;
        for (const ScriptedPromptService::Shown &s : prompts.shown())
            if (s.caption == caption)
                out << s.text;
        return out;
    }

    QString deviceRoot;
    QuestionnaireList questionnaires;
    ScriptedPromptService prompts;
    PromptService *previousPrompts = nullptr;
    TransferJobs jobs;
};
