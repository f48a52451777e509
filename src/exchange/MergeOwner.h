#pragma once

#include "RInfo.h"
#include "platform/Outcome.h"

#include <QString>
#include <vector>

class LoadProgress;

// The dialog a merge job reports to: it shows the job's status and progress,
// says which surveys Merge All writes and whether only the questions and
// answers are output, and is told when the run has ended.
class MergeOwner
{
public:
    virtual ~MergeOwner() = default;

    // What went wrong in the run, shown with an OK button.
    virtual void ShowMessage(const Outcome &message) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString &text, const QString &caption, Outcome::Icon icon) = 0;

    virtual void ShowMergeStatus(const QString &text) = 0;
    // The progress bar; null when there is none.
    virtual LoadProgress *MergeProgress() = 0;
    virtual bool QuestionOnlyChecked() const = 0;
    virtual const std::vector<RInfo> &MergeEntries() const = 0;
    // The run has ended, whatever its outcome.
    virtual void ThreadDone() = 0;
};
