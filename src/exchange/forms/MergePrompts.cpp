/*
 * Passes merge outcomes to ShowOutcome and yes/no questions to the prompt service, true only for
 * Yes.
 */
#include "MergePrompts.h"

#include "platform/PromptService.h"

void MergePrompts::Show(QObject *owner, const Outcome &message)
{
    ShowOutcome(owner, message);
}

bool MergePrompts::AskYesNo(QObject *owner, const QString &text, const QString &caption, Outcome::Icon icon)
{
    return MessageBox(owner, text, caption, PromptService::YesNo, PromptIcon(icon)) == PromptService::IdYes;
}
