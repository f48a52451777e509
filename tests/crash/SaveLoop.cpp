// Saves the two versions of SaveVersions over each other until it is
// killed: the child process of the kill -9 test.
// Usage: rd_save_loop <database> <backup folder>
#include "SaveVersions.h"
#include "platform/Database.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireSaver.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: rd_save_loop <database> <backup folder>\n");
        return 2;
    }
    try {
        Database db;
        db.SetDatabaseFile(args[1]);
        db.Open();
        QuestionnaireList list;
        if (!list.LoadQuestionnaireList(db))
            return 3;
        const QuestionnaireSaver::Folders folders{args[2], args[2]};
        for (int round = 1;; ++round) {
            QuestionnaireDocument document;
            document.Load(SaveVersions::Header(round % 2), SaveVersions::Outline(round % 2));
            QuestionnaireSaver::Save(db, folders, document, list);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
