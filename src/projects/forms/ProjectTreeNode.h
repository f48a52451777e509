#pragma once

#include <QtGlobal>
#include <qnamespace.h>
#include <optional>

class QTreeWidgetItem;

// The nodes of the project tree: the root (level 0, the project) and one
// node per survey (level 1) carrying its SurveyID under SurveyIDRole. Every
// command that acts on a survey takes its SurveyID from here.
class ProjectTreeNode
{
public:
    static constexpr int SurveyIDRole = Qt::UserRole + 16;
    static constexpr int ImageRole = Qt::UserRole + 17;

    static bool IsRoot(const QTreeWidgetItem *node);
    static bool IsSurvey(const QTreeWidgetItem *node);
    // The survey a level-1 node carries; none for the root, other levels or null.
    static std::optional<qint32> SurveyID(const QTreeWidgetItem *node);
};
