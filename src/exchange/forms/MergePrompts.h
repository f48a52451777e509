#pragma once

#include "exchange/MergeOwner.h"

#include <QString>

class QObject;

// The merge job's messages and questions, shown through the prompt service
// for whichever window runs the job.
namespace MergePrompts {
void Show(QObject *owner, const QString &text, const QString &caption, MergeOwner::MessageIcon icon);
bool AskYesNo(QObject *owner, const QString &text, const QString &caption, MergeOwner::MessageIcon icon);
} // namespace MergePrompts
