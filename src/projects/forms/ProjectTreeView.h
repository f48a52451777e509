#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class UserProject;

// The open project as the main window's project tree shows it: it follows
// the project's signals and rebuilds or extends the tree. The project window
// and the project buttons are the main window's; they are reached through
// the optional callbacks.
class ProjectTreeView : public QObject
{
    Q_OBJECT

public:
    static constexpr int RootImage = 13;
    static constexpr int SurveyImage = 12;

    struct Controls {
        std::function<void(bool)> ShowProjectWindow;
        std::function<void(bool)> SetSurveyCommandsEnabled;
        std::function<void(bool)> SetCloseProjectEnabled;
    };

    explicit ProjectTreeView(QTreeWidget *tree, Controls controls = {});

    // Shows `project` from now on (null: none); the tree is not touched
    // until the project next changes.
    void Observe(UserProject *project);

    QTreeWidgetItem *RootNode() const;
    QTreeWidgetItem *SurveyNode(qint32 surveyID) const;

private:
    void showOpenedProject();
    void clearClosedProject();
    void addSurvey(qint32 surveyID, const QString &name);
    void rebuildTree();
    void addSurveyNode(const QString &text, qint32 surveyID);
    static void call(const std::function<void(bool)> &control, bool on);

    QTreeWidget *m_tree;
    Controls m_controls;
    UserProject *m_project = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
