#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class ProjectList;
class QAction;
class QTableWidget;
class QToolButton;

// The project picker of Open, Delete and the project export: a grid of the
// project list's entries in list order (row r is entry r). In the open mode
// a Directory cell offers Change Dir, which moves that entry to another folder.
class TOpenProjectForm : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Open, Delete, Export };
    // Asks for a folder starting at the given one; none when cancelled.
    using SelectDirectory = std::function<std::optional<QString>(const QString &start)>;

    TOpenProjectForm(ProjectList &list, SelectDirectory selectDirectory, QWidget *parent = nullptr);

    // Caption and button for the command.
    void SetMode(Mode mode);
    Mode CurrentMode() const { return m_mode; }
    // Fills the grid; with an empty list says so and answers false.
    bool FormActivate();
    // Fills and shows the picker; the chosen entry, or -1 when cancelled or
    // the list is empty.
    int Pick();
    // The entry of the selected row, or -1.
    int ChosenEntry() const;

    QAction *OpenBtn;
    QAction *HelpBtn;
    QTableWidget *ProjectGrid;
    QToolButton *ChangeBtn;

    void OpenBtnClick();
    void ProjectGridDblClick();
    void ProjectGridSelectCell(int row, int column);
    void ChangeBtnClick();

    static constexpr int ProjectColumn = 0;
    static constexpr int DirectoryColumn = 1;

private:
    ProjectList &m_list;
    SelectDirectory m_selectDirectory;
    Mode m_mode = Mode::Open;
};
