#pragma once

#include "questionnaires/QuestionnaireModel.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QuestionnaireDocument;
class RichTextEdit;
class RichTextToolBar;

// The modal question editor of a questionnaire window: one question at a
// time (text, type with its preview picture, section replacement, report
// section keyword, multiple-choice texts, the six report texts), inserting
// and deleting questions and moving through them in index order. Its edits
// go into the window's document, which the window's tree observes.
class TQuestionnaireForm : public QDialog
{
    Q_OBJECT

public:
    TQuestionnaireForm(QWidget *owner, int firstQuestion, QuestionnaireDocument *document);
    ~TQuestionnaireForm() override;

    // Stores the shown page into question `from` (unless from is -1) and shows question `to`.
    void GoToQuestion(int from, int to);
    int CurrentIndex() const;

    void StartBtnClick();
    void PrevBtnClick();
    void NextBtnClick();
    void EndBtnClick();
    void InsertBtnClick();
    void DeleteBtnClick();
    // The user picked a type from the list.
    void QuestionTypeChosen(int position);
    void PreviewButtonClick();
    void ResponseComboChange(int item);
    void MultipleAnswersSetEditText();
    void ReportSectionChange();
    void OkBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();

    // Sets the keyword list (sorted, no duplicates or empty entries).
    void SetKeywords(const QStringList &keywords);
    QStringList Keywords() const;
    // Inserts a merge field at the caret of the report text.
    void InsertField(int index);
    // The question editor shown now, of whichever questionnaire window; null when none is.
    static TQuestionnaireForm *OpenEditor();

    std::function<void(int command)> SendCommand;
    int ResponseIndex = 0;

    QLabel *QuestionNumber;
    QLabel *NumQuestions;
    QComboBox *ReportSection;
    QLineEdit *Name;
    QLineEdit *Standard;
    QCheckBox *SectionReplace;
    QTabWidget *PageControl1;
    QWidget *QuestionTab;
    QWidget *ResponseTabOne;
    QPlainTextEdit *Question;
    QComboBox *QuestionType;
    QTableWidget *MultipleAnswers;
    QComboBox *ResponseCombo;
    QToolButton *InsertMenuBtn;
    QMenu *InsertMenu;
    RichTextEdit *ResponseText;
    RichTextToolBar *ResponseToolBar;
    QDialog *Preview;
    QLabel *Image1;
    QAction *FirstToolBtn, *PrevToolBtn, *NextToolBtn, *EndToolBtn, *InsertToolBtn, *DeleteToolBtn, *PreviewButton;
    QAction *OkBtn, *CancelBtn, *HelpBtn;

    static constexpr int MaxQuestionLength = 200;

Q_SIGNALS:
    // A question's text as its tree caption should now show it (on OK, and
    // for the question left by Insert); moving on with Next or Previous
    // leaves the caption as it is.
    void questionTextConfirmed(int questionIndex, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void QuestionTypeChange(bool chosenByUser);
    void storeShownText(int q, bool evenEmpty);
    void loadReportText(int q, int response);
    void FillResponseCombo(int q, bool keep);
    void BuildInsertMenu(int q);
    void showPicture(int position);
    // Puts the type preview beside the editor.
    void placePreview();
    qint32 shownType() const;
    int questionCount() const;

    QuestionnaireDocument *m_document;
    bool m_filling = false;
    // The shown question's Type is none the editor knows: it is kept as
    // stored until the user picks a type.
    bool m_unknownType = false;
    bool PreviewWasVisible = false;
    bool m_dropDownOpen = false;
    // The question text as the memo showed it when the question was shown
    // (line breaks in the memo's own form): unchanged, the stored text stays.
    QString m_shownQuestion;
};
