#pragma once

#include <functional>

class QDialog;

// Runs modal dialogs. Forms call DialogRunner::Exec(dialog) in place of
// dialog.exec(), so a test can stand in for the user: with a hook installed
// the dialog is shown without a local event loop, the hook acts on it (fills
// fields, clicks buttons) and the dialog closes with the hook's result unless
// the hook already closed it.
class DialogRunner
{
public:
    // Receives the shown dialog; returns the result the dialog closes with
    // when it is still open after the hook (QDialog::Accepted, Rejected, or a
    // message box's button).
    using Hook = std::function<int(QDialog &)>;

    // Runs the dialog modally and returns its result.
    static int Exec(QDialog &dialog);
    // Installs a hook (an empty one restores the real exec()); returns the previous one.
    static Hook InstallHook(Hook hook);

    // Installs a hook for the lifetime of the guard.
    class ScopedHook
    {
    public:
        explicit ScopedHook(Hook hook) : m_previous(InstallHook(std::move(hook))) {}
        ~ScopedHook() { InstallHook(std::move(m_previous)); }
        ScopedHook(const ScopedHook &) = delete;
        ScopedHook &operator=(const ScopedHook &) = delete;

    private:
        Hook m_previous;
    };
};
