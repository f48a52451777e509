#pragma once

#include "LoadProgress.h"

#include <QString>

// What the questionnaire loader reports to the window it fills. The window
// implements it; the loader only calls it, synchronously, in load order.
class TemplateLoaderWindow
{
public:
    virtual ~TemplateLoaderWindow() = default;

    // Once per section with `node` null: the window adds a section under the
    // root and stores its node (any pointer it likes) in `node`. Then once
    // per subsection of that section with `node` as the window left it: the
    // window adds a subsection under that section.
    virtual void OnLoadSection(void *&node, const QString &name) = 0;
    // Once per question, in index order: the window adds the question's node.
    virtual void OnLoadQuestion(int index, qint32 questionSection) = 0;
    // Something in the stored questionnaire is out of order (an empty
    // subsection name, a question number that is repeated or negative, too
    // many sections); loading goes on with what can be read.
    virtual void OnLoadError() {}
};

// The window's controls the loader drives while it works.
class TemplateLoaderControls : public LoadProgress
{
public:
    virtual void SetStatusText(const QString &) {}
    virtual void RepaintToolBar() {}
    virtual void SetRootCaption(const QString &) {}
    // The load is over: hide the progress bar, enable the tree, expand all
    // its nodes and select the root.
    virtual void LoadFinished() {}
};
