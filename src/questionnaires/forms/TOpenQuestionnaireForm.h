#pragma once

#include <QDialog>

class QAction;
class QTableWidget;
class QuestionnaireList;

// The stored-questionnaire picker (Open, Delete, Export): a grid of the
// list's entries in list order; row r (from 1) is entry r - 1.
class TOpenQuestionnaireForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOpenQuestionnaireForm(const QuestionnaireList &list, QWidget *parent = nullptr);

    void FormActivate();
    void OkBtnClick();
    void ListDblClick();
    void HelpBtnClick();

    // The chosen entry (selected row - 1), or -1.
    int ChosenEntry() const;

    QTableWidget *List;
    QAction *OkBtn;
    QAction *HelpBtn;

    static constexpr int NameColumn = 0;
    // The widest the name column grows to show a name whole; a longer name
    // is elided in the middle, where two similar names differ least often.
    static constexpr int MaxNameWidth = 360;

private:
    const QuestionnaireList &m_list;
    int m_nameColumnWidth = 0; // the name column's narrowest width
};
