#pragma once

#include "platform/PromptService.h"

#include <QList>
#include <deque>

// A prompt service for tests: it records every prompt and answers from a
// queue of scripted answers. An unscripted message box answers Cancel (or No,
// or OK for a box that has only OK); an unscripted input box or file dialog
// is cancelled.
class ScriptedPromptService : public PromptService
{
public:
    struct Shown {
        enum Kind { MessageBox, InputBox, OpenFile, SaveFile, Directory } kind;
        QString text;     // message or prompt
        QString caption;
        Buttons buttons = Ok;
        Icon icon = NoIcon;
        FileDialog dialog;
    };

    ScriptedPromptService() = default;

    void AnswerMessage(Result result) { m_messages.push_back(result); }
    // A null text scripts a cancelled input box.
    void AnswerInput(const QString &text) { m_inputs.push_back(text); }
    void CancelInput() { m_inputs.push_back(QString()); }
    void AnswerFile(const QString &path) { m_files.push_back(path); }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList messageTexts() const;
    void clear();

    Result Message(QObject *owner, const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    std::optional<QString> Input(QObject *owner, const QString &caption, const QString &prompt, const QString &value) override;
    QString OpenFileName(QObject *owner, const FileDialog &dialog) override;
    QString SaveFileName(QObject *owner, const FileDialog &dialog) override;
    QString ExistingDirectory(QObject *owner, const QString &caption, const QString &directory) override;

private:
    QList<Shown> m_shown;
    std::deque<Result> m_messages;
    std::deque<QString> m_inputs; // null = cancelled
    std::deque<QString> m_files;
};

// Installs a scripted service for the lifetime of the guard.
class ScopedPrompts
{
public:
    ScopedPrompts() : m_previous(PromptService::Install(&service)) {}
    ~ScopedPrompts() { PromptService::Install(m_previous); }
    ScriptedPromptService service;

private:
    PromptService *m_previous;
};
