// kill -9 during saves: a child process saves the two versions of
// SaveVersions over each other in a loop and is killed at a random moment,
// again and again; after each kill the database must pass SQLite's
// integrity check and hold one whole version. RD_KILL_TRIALS sets the
// number of kills (a short run by default). The waits before each kill come
// from a seed that the test prints; RD_KILL_SEED=<seed> replays them.
#include "SaveVersions.h"
#include "common/TempDir.h"
#include "platform/Database.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireSaver.h"
#include "questionnaires/QuestionnaireSchema.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

TEST(KillDuringSave, TheDatabaseHoldsTheOldOrTheNewVersion)
{
    TempDir dir;
    const QString file = dir.file(QuestionnaireSchema::FileName());
    ASSERT_TRUE(QuestionnaireSchema::CreateBlank(file));
    {
        Database db;
        db.SetDatabaseFile(file);
        db.Open();
        QuestionnaireList list;
        ASSERT_TRUE(list.LoadQuestionnaireList(db));
        list.AddOrUpdate(QString::fromLatin1(SaveVersions::Other), QString(), QString(), 0);
        list.AddOrUpdate(QString::fromLatin1(SaveVersions::Name), QString(), QString(), 0);
        list.QuestionnaireEntries.back().FileName = QString::fromLatin1(SaveVersions::FileName);
        QuestionnaireDocument document;
        document.Load(SaveVersions::Header(0), SaveVersions::Outline(0));
        QuestionnaireSaver::Save(db, {dir.path(), dir.path()}, document, list);
        ASSERT_TRUE(SaveVersions::Check(db).isEmpty()) << SaveVersions::Check(db).toStdString();
    }

    const int trials = qEnvironmentVariableIsSet("RD_KILL_TRIALS") ? qEnvironmentVariableIntValue("RD_KILL_TRIALS") : 12;
    const quint32 seed = qEnvironmentVariableIsSet("RD_KILL_SEED")
        ? quint32(qEnvironmentVariable("RD_KILL_SEED").toULong())
        : QRandomGenerator::global()->generate();
    std::cout << "kill timings from RD_KILL_SEED=" << seed << std::endl;
    RecordProperty("RD_KILL_SEED", std::to_string(seed));
    SCOPED_TRACE("replay with RD_KILL_SEED=" + std::to_string(seed));
    QRandomGenerator random(seed);
    for (int trial = 0; trial < trials; ++trial) {
        QProcess child;
        child.setProgram(QStringLiteral(RD_SAVE_LOOP));
        child.setArguments({file, dir.path()});
        child.start();
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
        // Long enough for the child to start and get through a few saves.
        QThread::msleep(random.bounded(20, 160));
        ASSERT_EQ(child.state(), QProcess::Running) << "the child ended: " << child.readAllStandardError().toStdString();
        child.kill(); // SIGKILL: no handler, no clean-up
        ASSERT_TRUE(child.waitForFinished());

        Database db;
        db.SetDatabaseFile(file);
        db.Open();
        const QString problem = SaveVersions::Check(db);
        ASSERT_TRUE(problem.isEmpty()) << "after kill " << trial + 1 << ": " << problem.toStdString();
    }
}
