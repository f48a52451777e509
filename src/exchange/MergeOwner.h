#pragma once

#include "RInfo.h"

#include <QString>
#include <vector>

class LoadProgress;
class QObject;

// The dialog a merge job reports to: it shows the job's status and progress,
// says which surveys Merge All writes and whether only the questions and
// answers are output, and is told when the run has ended.
class MergeOwner
{
public:
    virtual ~MergeOwner() = default;

    virtual void ShowMergeStatus(const QString &text) = 0;
    // The progress bar; null when there is none.
    virtual LoadProgress *MergeProgress() = 0;
    virtual bool QuestionOnlyChecked() const = 0;
    virtual const std::vector<RInfo> &MergeEntries() const = 0;
    // The object message boxes are shown over; may be null.
    virtual QObject *PromptOwner() = 0;
    // The run has ended, whatever its outcome.
    virtual void ThreadDone() = 0;
};
