#pragma once

#include "exchange/MergeOwner.h"

#include <QString>

class QObject;

// The merge job's messages and questions, shown through the prompt service
// for whichever window runs the job.
namespace MergePrompts {
void Show(QObject *owner, const Outcome &message);
bool AskYesNo(QObject *owner, const QString &text, const QString &caption, Outcome::Icon icon);
} // namespace MergePrompts
