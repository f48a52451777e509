#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QuestionnaireDocument;
struct tagTEMPLATEHEADER;

// The search window of a questionnaire window: modeless, on top of the
// program's other windows, hidden (not destroyed) by Close and destroyed
// with its questionnaire window. It searches the window's questionnaire as
// it is in memory and lists each hit with its question; a double-click opens
// the question editor on the hit's question.
//
// Hits hold question indexes, never references into the questionnaire: the
// search window follows the document's inserted, removed and swapped
// questions so the indexes keep pointing at the same questions, and a hit
// whose question is gone, or has no node in the tree any more, opens nothing.
class TFindForm : public QWidget
{
    Q_OBJECT

public:
    // Opens the question editor on a question (the window's GoToQuestion(-1,
    // index) and the modal editor).
    using QuestionOpener = std::function<void(int questionIndex)>;
    // The caption of the question node that carries an index, searched in
    // tree order; nullopt when no question node carries it.
    using NodeCaption = std::function<std::optional<QString>(int questionIndex)>;

    // `owner` is the questionnaire window: the search window is destroyed
    // with it and centred on the main window. `document` is the open
    // questionnaire it searches. Without a caption source each existing
    // question counts as having a node captioned with its text.
    TFindForm(QWidget *owner, QuestionnaireDocument *document, QuestionOpener openQuestion, NodeCaption nodeCaption = {});

    // The Find command of a questionnaire window: a new search window, shown.
    static TFindForm *Open(QWidget *owner, QuestionnaireDocument *document, QuestionOpener openQuestion,
                           NodeCaption nodeCaption = {});

    // The question index a result row refers to, -1 when its question is gone.
    int ResultQuestionIndex(int row) const;

    QLineEdit *Search;
    QGroupBox *GroupBox1;
    QCheckBox *ReportSection;
    QCheckBox *ReportText;
    QCheckBox *Question;
    QGroupBox *GroupBox2;
    QCheckBox *CaseSensitive;
    QCheckBox *WholeWords;
    QTreeWidget *Result;
    QPushButton *Find;
    QPushButton *CloseBtn;

public Q_SLOTS:
    void FindClick();
    void ResultDblClick();
    void CloseBtnClick();

private:
    // The document's question list changed.
    void questionInserted(int questionIndex);
    void questionRemoved(int questionIndex);
    // Two questions exchanged their indexes (a question moved up or down).
    void questionsSwapped(int a, int b);
    static void setRowIndex(QTreeWidgetItem *item, int questionIndex);
    std::optional<QString> captionOf(const tagTEMPLATEHEADER &header, int questionIndex) const;

    QPointer<QuestionnaireDocument> m_document;
    QuestionOpener m_openQuestion;
    NodeCaption m_nodeCaption;
};
