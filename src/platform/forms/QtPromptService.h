#pragma once

#include "platform/PromptService.h"

#include <QStringList>

// The prompt service of the running program: Qt message boxes, input boxes
// and file dialogs, each run through DialogRunner so tests can answer them.
class QtPromptService : public PromptService
{
public:
    Result Message(QObject *owner, const QString &text, const QString &caption, Buttons buttons,
                   Icon icon) override;
    std::optional<QString> Input(QObject *owner, const QString &caption, const QString &prompt,
                                 const QString &value) override;
    QString OpenFileName(QObject *owner, const FileDialog &dialog) override;
    QString SaveFileName(QObject *owner, const FileDialog &dialog) override;
    QString ExistingDirectory(QObject *owner, const QString &caption, const QString &directory) override;

    // Turns a filter into Qt's name filters. The old form is pairs of a
    // description and its masks, all separated by "|", several masks joined
    // by ";" ("Word Document|*.doc;*.rtf|All|*.*"); Qt's form
    // ("Word Document (*.doc *.rtf);;All (*.*)") passes through.
    static QStringList NameFilters(const QString &filter);
};
