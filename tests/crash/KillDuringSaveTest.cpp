// kill -9 during saves: a child process saves the two versions of
// SaveVersions over each other in a loop and is killed at a random moment,
// again and again; after each kill the database must pass SQLite's
// integrity check and hold one whole version. RD_KILL_TRIALS sets the
// number of kills (a short run by default).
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
    QRandomGenerator random(QRandomGenerator::global()->generate());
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
