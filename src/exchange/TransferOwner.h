#pragma once

#include "TransferMode.h"

#include <QObject>
#include <QString>

class ImportThread;

// The dialog a transfer job reports to. A job calls these only on the
// user-interface thread, and only while the owner still exists.
class TransferOwner : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~TransferOwner() override;

    // The status text for the given dialog's status bar.
    virtual void ShowTransferStatus(StatusBarTarget bar, const QString &text) = 0;
    // The device has answered a listing or export: stop the time-out timer
    // and keep the dialog from closing until ThreadDone.
    virtual void LockDialog(ImportThread &job) = 0;
    // A listing or export has ended.
    virtual void ThreadDone(ImportThread &job) = 0;
    // One of the import modes' steps.
    virtual void RunStep(ImportThread &job, TransferStep step) = 0;
};
