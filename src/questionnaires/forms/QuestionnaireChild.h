#pragma once

#include "platform/forms/MdiChild.h"

// A questionnaire window as the main window sees it: Save, Save As and the
// merge fields chosen in its question editor's insert-field menu.
class QuestionnaireChild : public MdiChild
{
    Q_OBJECT

public:
    using MdiChild::MdiChild;

    // Asks for a new name, standard and template and saves under them.
    virtual void SaveAs() = 0;
    // Inserts the merge field of that index of the merge-field table at the
    // caret of the question editor's report text.
    virtual void InsertMergeField(int index) = 0;
};
