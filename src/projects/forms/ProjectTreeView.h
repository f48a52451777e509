#pragma once

#include "projects/ProjectView.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The open project as the main window's project tree shows it. The project
// window and the project buttons are the main window's; they are reached
// through the optional callbacks.
class ProjectTreeView : public ProjectView
{
public:
    struct Controls {
        std::function<void(bool)> ShowProjectWindow;
        std::function<void(bool)> SetSurveyCommandsEnabled;
        std::function<void(bool)> SetCloseProjectEnabled;
    };

    explicit ProjectTreeView(QTreeWidget *tree, Controls controls = {});

    void ShowProjectWindow(bool shown) override;
    void ClearTree() override;
    void AddRootNode(const QString &text, int image) override;
    void AddSurveyNode(const QString &text, qint32 surveyID, int image) override;
    void SelectSurveyNode(qint32 surveyID) override;
    void ExpandAll() override;
    void SetSurveyCommandsEnabled(bool enabled) override;
    void SetCloseProjectEnabled(bool enabled) override;

    QTreeWidgetItem *RootNode() const;
    QTreeWidgetItem *SurveyNode(qint32 surveyID) const;

private:
    QTreeWidget *m_tree;
    Controls m_controls;
};
