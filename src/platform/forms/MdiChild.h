#pragma once

#include <QWidget>

// A document window inside the main window: a questionnaire window or a
// survey window. Closing asks the window once whether it may close (it
// offers to save its changes); an agreement is remembered, so the close that
// follows does not ask again, until ForgetCloseAnswer.
class MdiChild : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Stores the window's document (a questionnaire's Save, a survey's SaveResponse).
    virtual void Save() = 0;

    // Whether the window may close, asking the user the first time.
    bool QueryClose();
    // The main window's close was called off: the next close asks again.
    void ForgetCloseAnswer() { m_closeAgreed = false; }
    bool CloseAgreed() const { return m_closeAgreed; }
    // Closes the window (its frame inside the main window, if any) without
    // asking: its document is being thrown away. False when it stays open.
    bool CloseWithoutAsking();

protected:
    // Offers to save unsaved changes: Yes saves (and refuses when saving
    // failed), No discards, Cancel refuses. True when the window may close.
    virtual bool AskToClose() = 0;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closeAgreed = false;
};
