#pragma once

#include "exchange/TransferOwner.h"

#include <functional>

// The transfer owner of a dialog: a dialog is a QObject already, so it
// reports through this child object, which hands each call to the dialog.
class DialogTransferOwner : public TransferOwner
{
    Q_OBJECT
public:
    struct Calls
    {
        std::function<void(StatusBarTarget, const QString &)> ShowTransferStatus;
        std::function<void(ImportThread &)> LockDialog;
        std::function<void(ImportThread &)> ThreadDone;
        std::function<void(ImportThread &, TransferStep)> RunStep;
    };

    DialogTransferOwner(Calls calls, QObject *parent);

    void ShowTransferStatus(StatusBarTarget bar, const QString &text) override;
    void LockDialog(ImportThread &job) override;
    void ThreadDone(ImportThread &job) override;
    void RunStep(ImportThread &job, TransferStep step) override;

private:
    Calls m_calls;
};
