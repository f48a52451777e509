#pragma once

#include <QDialog>

class ProgramSettings;
class QLineEdit;
class QPushButton;
class QToolButton;
class QuestionnaireList;

// The new-questionnaire dialog (also Save As): name, standard and report
// template. A name equal to a stored questionnaire's cannot be confirmed.
class TNewQuestionnaireForm : public QDialog
{
    Q_OBJECT

public:
    TNewQuestionnaireForm(const QuestionnaireList *list, const ProgramSettings *settings, QWidget *parent = nullptr);

    // Empties Name and Standard (the template stays).
    void FormActivate();
    void OkClick();
    void CancelClick();
    void NameChange();
    void ToolbarButton971Click();
    void HelpBtnClick();
    // Whether the entries can be taken: a usable name no stored questionnaire
    // has, and a standard. With messages, the first problem is shown.
    bool CheckEntries(bool showMessages = false);

    // Warns when a chosen report template is no document a word processor
    // opens (Word 97-2003, Word, OpenDocument text or RTF, told by content).
    static bool CheckDocumentType(const QString &path, QWidget *owner);

    QLineEdit *Name;
    QLineEdit *Standard;
    QLineEdit *Template;
    QToolButton *ToolbarButton971;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    bool CloseAllowed = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const QuestionnaireList *m_list;
    const ProgramSettings *m_settings;
};
