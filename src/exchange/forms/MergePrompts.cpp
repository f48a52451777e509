#include "MergePrompts.h"

#include "platform/PromptService.h"

namespace {
PromptService::Icon promptIcon(MergeOwner::MessageIcon icon)
{
    switch (icon) {
    case MergeOwner::MessageIcon::Error:
        return PromptService::Error;
    case MergeOwner::MessageIcon::Warning:
        return PromptService::Exclamation;
    case MergeOwner::MessageIcon::Information:
        return PromptService::Information;
    case MergeOwner::MessageIcon::None:
        break;
    }
    return PromptService::NoIcon;
}
} // namespace

void MergePrompts::Show(QObject *owner, const QString &text, const QString &caption, MergeOwner::MessageIcon icon)
{
    MessageBox(owner, text, caption, PromptService::Ok, promptIcon(icon));
}

bool MergePrompts::AskYesNo(QObject *owner, const QString &text, const QString &caption, MergeOwner::MessageIcon icon)
{
    return MessageBox(owner, text, caption, PromptService::YesNo, promptIcon(icon)) == PromptService::IdYes;
}
