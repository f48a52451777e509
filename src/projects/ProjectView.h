#pragma once

#include <QString>
#include <QtGlobal>

// What the open project drives in the main window: the project side window,
// the project tree and the survey commands. The main window's project
// commands implement it; the store itself knows no widgets.
class ProjectView
{
public:
    static constexpr int RootImage = 13;
    static constexpr int SurveyImage = 12;

    virtual ~ProjectView() = default;

    virtual void ShowProjectWindow(bool shown) = 0;
    virtual void ClearTree() = 0;
    // The root node (no survey), image and selected image both `image`.
    virtual void AddRootNode(const QString &text, int image) = 0;
    // A child of the root carrying its survey's ID by value.
    virtual void AddSurveyNode(const QString &text, qint32 surveyID, int image) = 0;
    virtual void SelectSurveyNode(qint32 surveyID) = 0;
    virtual void ExpandAll() = 0;
    // AddSurveyBtn, the merge action and DeleteSurveyBtn together.
    virtual void SetSurveyCommandsEnabled(bool enabled) = 0;
    virtual void SetCloseProjectEnabled(bool enabled) = 0;
};
