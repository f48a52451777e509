#pragma once

#include "platform/forms/DialogRunner.h"

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// Stands in for the user at each modal dialog the code under test shows, in
// the order they come: each step does what the user would (types, clicks)
// and returns the dialog's result. A dialog nobody scripted fails the test
// and is cancelled. Installed for the object's life.
class DialogScript
{
public:
    using Step = DialogRunner::Hook;

    DialogScript()
        : m_hook([this](QDialog &dialog) {
              titles << dialog.windowTitle();
              if (steps.empty()) {
                  ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString() << " \""
                                << dialog.windowTitle().toStdString() << '"';
                  return int(QDialog::Rejected);
              }
              Step step = std::move(steps.front());
              steps.pop_front();
              ++shown;
              return step(dialog);
          })
    {
    }
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    void Then(Step step) { steps.push_back(std::move(step)); }
    // A step for one kind of dialog; another kind in its place fails the test.
    template <typename Dialog>
    void Add(std::function<int(Dialog &)> step)
    {
        steps.push_back([step = std::move(step)](QDialog &dialog) {
            auto *typed = qobject_cast<Dialog *>(&dialog);
            if (!typed) {
                ADD_FAILURE() << "expected another dialog than " << dialog.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            return step(*typed);
        });
    }
    bool Done() const { return steps.empty(); }

    std::deque<Step> steps; // still to come
    QStringList titles;     // of every dialog shown, scripted or not
    int shown = 0;          // dialogs that met a step

private:
    DialogRunner::ScopedHook m_hook;
};
