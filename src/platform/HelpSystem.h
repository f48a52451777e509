#pragma once

#include "Outcome.h"

#include <QString>
#include <QUrl>
#include <functional>

// The program's help: the help file "Sitelark.chm" beside the program,
// opened with the desktop's handler for that kind of file. The viewer runs
// on its own and reports a missing file itself; the program tells nothing.
// A handler cannot be told which topic to show, so a topic request is
// written to the trace log with its context number.
class HelpSystem
{
public:
    // Context numbers of the dialogs' Help buttons: the program's one list.
    enum Context {
        NewQuestionnaire = 573, // also Save As questionnaire
        OpenQuestionnaire = 574,
        QuestionEditor = 575, // also the questionnaire properties
        ExportToHandheld = 583,
        NewProject = 586,
        OpenProject = 597,
        ImportFromHandheld = 598,
        NewSurvey = 599,
        SurveyWindow = 600,
        Merge = 601,
        MacroEditor = 603,
        Preferences = 616,
    };

    using Opener = std::function<bool(const QUrl &)>;

    static const QString FileName; // "Sitelark.chm"
    // The help file's full path: the program's folder and FileName.
    static QString HelpFilePath();

    // Hands the help file to the viewer: success, or a failure with nothing
    // to tell when no handler took it.
    static Outcome OpenHelpFile();
    // A dialog's Help button: the topic is logged and the help file opens.
    static Outcome OpenTopic(int context);
    // Each returns whether the handler accepted the request.
    static bool ShowContents();
    static bool ShowIndex();
    static bool ShowTopic(int context);

    // Replaces the desktop opener (tests); an empty one restores it. Returns the previous one.
    static Opener InstallOpener(Opener opener);
};
