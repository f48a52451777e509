#pragma once

#include "Outcome.h"

#include <QString>
#include <QStringList>
#include <optional>

class QObject;

// Every message box, input box and file dialog of the program goes through
// the current prompt service, so tests can answer them. The program installs
// the Qt implementation at start; tests install a scripted one.
class PromptService
{
public:
    enum Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    enum Icon { NoIcon, Error, Question, Exclamation, Information };
    enum Result { IdOk = 1, IdCancel = 2, IdRetry = 4, IdYes = 6, IdNo = 7 };

    struct FileDialog {
        QString caption;
        QString directory;      // initial folder
        QString fileName;       // proposed name
        QString filter;         // "Description|*.ext|..." or Qt form "Description (*.ext);;..."
        QString defaultSuffix;
        QString acceptLabel;    // text of the OK button; empty: the dialog's own ("&Open", "&Save")
        bool mustExist = true;  // open dialogs
        bool confirmOverwrite = false; // save dialogs
        bool picturePreview = false;   // open dialogs: show the picture under the cursor
    };

    virtual ~PromptService() = default;

    // A message box; owner may be null (the application's own box).
    virtual Result Message(QObject *owner, const QString &text, const QString &caption,
                           Buttons buttons = Ok, Icon icon = NoIcon) = 0;
    // A one-line input box; nullopt when cancelled.
    virtual std::optional<QString> Input(QObject *owner, const QString &caption, const QString &prompt,
                                         const QString &value) = 0;
    // File dialogs; an empty text when cancelled.
    virtual QString OpenFileName(QObject *owner, const FileDialog &dialog) = 0;
    virtual QString SaveFileName(QObject *owner, const FileDialog &dialog) = 0;
    virtual QString ExistingDirectory(QObject *owner, const QString &caption, const QString &directory) = 0;

    // The answer that changes nothing: Cancel, or No where there is no
    // Cancel (OK where OK is all there is).
    static Result SafeAnswer(Buttons buttons);

    // The service in use; never null once the program or a test installed one.
    static PromptService &Current();
    // Installs a service (not owned); returns the previous one.
    static PromptService *Install(PromptService *service);
};

// Shorthand for PromptService::Current().Message(...).
inline PromptService::Result MessageBox(QObject *owner, const QString &text, const QString &caption,
                                        PromptService::Buttons buttons = PromptService::Ok,
                                        PromptService::Icon icon = PromptService::NoIcon)
{
    return PromptService::Current().Message(owner, text, caption, buttons, icon);
}

// The box icon of an outcome's icon.
inline PromptService::Icon PromptIcon(Outcome::Icon icon)
{
    switch (icon) {
    case Outcome::ErrorIcon: return PromptService::Error;
    case Outcome::WarningIcon: return PromptService::Exclamation;
    case Outcome::InformationIcon: return PromptService::Information;
    case Outcome::NoIcon: break;
    }
    return PromptService::NoIcon;
}

// Shows the message of a failed outcome (nothing for a success or a silent
// failure); returns whether a box was shown.
inline bool ShowOutcome(QObject *owner, const Outcome &outcome)
{
    if (!outcome.HasMessage())
        return false;
    MessageBox(owner, outcome.Text(), outcome.Caption(), PromptService::Ok, PromptIcon(outcome.MessageIcon()));
    return true;
}
