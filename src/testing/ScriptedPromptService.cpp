/*
 * Implements the scripted prompt service: each prompt is first appended to the shown list, then
 * answered from the front of its queue. Message boxes use the message queue and input boxes the
 * input queue. The open, save and directory dialogs share one file queue, so they consume answers
 * in the order they appear.
 */
#include "ScriptedPromptService.h"

QStringList ScriptedPromptService::messageTexts() const
{
    // Only message boxes are taken; input prompts and file dialogs are skipped.
    QStringList texts;
    for (const Shown &s : m_shown)
        if (s.kind == Shown::MessageBox)
            texts.append(s.text);
    return texts;
}

void ScriptedPromptService::clear()
{
    m_shown.clear();
    m_messages.clear();
    m_inputs.clear();
    m_files.clear();
}

PromptService::Result ScriptedPromptService::Message(QObject *, const QString &text, const QString &caption,
                                                     Buttons buttons, Icon icon)
{
    Shown s{Shown::MessageBox, text, caption, buttons, icon, {}};
    m_shown.append(s);
    if (!m_messages.empty()) {
        const Result r = m_messages.front();
        m_messages.pop_front();
        return r;
    }
    // An unscripted box answers SafeAnswer for the buttons shown.
    return SafeAnswer(buttons);
}

std::optional<QString> ScriptedPromptService::Input(QObject *, const QString &caption, const QString &prompt,
                                                    const QString &)
{
    m_shown.append(Shown{Shown::InputBox, prompt, caption, Ok, NoIcon, {}});
    if (m_inputs.empty())
        return std::nullopt;
    const QString r = m_inputs.front();
    m_inputs.pop_front();
    // A null queued text, as CancelInput pushes, answers as a cancelled box; an empty non-null
    // text is an answer, the empty one.
    if (r.isNull())
        return std::nullopt;
    return r;
}

QString ScriptedPromptService::OpenFileName(QObject *, const FileDialog &dialog)
{
    m_shown.append(Shown{Shown::OpenFile, QString(), dialog.caption, Ok, NoIcon, dialog});
    // An empty queue answers the empty path, as a cancelled dialog.
    if (m_files.empty())
        return QString();
    const QString r = m_files.front();
    m_files.pop_front();
    return r;
}

QString ScriptedPromptService::SaveFileName(QObject *, const FileDialog &dialog)
{
    m_shown.append(Shown{Shown::SaveFile, QString(), dialog.caption, Ok, NoIcon, dialog});
    if (m_files.empty())
        return QString();
    const QString r = m_files.front();
    m_files.pop_front();
    return r;
}

QString ScriptedPromptService::ExistingDirectory(QObject *, const QString &caption, const QString &directory)
{
    // Packs the caption and starting directory into a FileDialog, so a test checks them in shown()
    // as it does for the other dialogs.
    FileDialog d;
    d.caption = caption;
    d.directory = directory;
    m_shown.append(Shown{Shown::Directory, QString(), caption, Ok, NoIcon, d});
    if (m_files.empty())
        return QString();
    const QString r = m_files.front();
    m_files.pop_front();
    return r;
}
