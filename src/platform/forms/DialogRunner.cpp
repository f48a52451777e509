#include "DialogRunner.h"

#include <QDialog>
#include <QPointer>

namespace {
DialogRunner::Hook &currentHook()
{
    static DialogRunner::Hook hook;
    return hook;
}
} // namespace

int DialogRunner::Exec(QDialog &dialog)
{
    // A copy, so a hook that installs another one while it runs stays alive.
    const Hook hook = currentHook();
    if (!hook)
        return dialog.exec();

    QPointer<QDialog> guard(&dialog);
    dialog.setResult(0);
    // Shown like exec() would, so the dialog's show handlers fill it first.
    dialog.show();
    const int answer = hook(dialog);
    if (!guard)
        return answer;
    if (!dialog.isVisible())
        return dialog.result(); // the hook closed it, e.g. through its OK button
    dialog.done(answer);
    if (guard && dialog.isVisible()) {
        // A dialog that refuses to close would wait for a user who is not there.
        dialog.setResult(answer);
        dialog.hide();
    }
    return guard ? dialog.result() : answer;
}

DialogRunner::Hook DialogRunner::InstallHook(Hook hook)
{
    Hook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}
