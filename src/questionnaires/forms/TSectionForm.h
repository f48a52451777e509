#pragma once

#include "QuestionEditorHost.h"
#include "QuestionnaireWindowContext.h"
#include "QuestionnaireChild.h"
#include "questionnaires/QuestionnaireModel.h"
#include "questionnaires/TemplateLoaderWindow.h"

#include <QPointer>
#include <array>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QMdiSubWindow;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QTreeWidgetItem;
class SectionTree;
class TNewQuestionnaireForm;
class TQuestionGeneralForm;
class TQuestionnaireForm;
class TTemplateThread;

// The window in which one questionnaire is edited: a tree of the
// questionnaire (root), its sections, their subsections and the questions of
// each subsection. It owns the questionnaire in memory (TemplateHeader), the
// loader that fills it and the modal question editor.
//
// Invariant between tree and questions: each question node carries its
// question's index in TemplateHeader.Questions (no index twice), the nodes of
// a subsection stand in ascending index order, and a placed question's
// QuestionSection is its node's position.
class TSectionForm : public QuestionnaireChild,
                     public TemplateLoaderWindow,
                     public TemplateLoaderControls,
                     public QuestionEditorHost
{
    Q_OBJECT

public:
    // FromDatabase: the stored questionnaire of that name (entry `EntryIndex`
    // of the list when the window was made); otherwise a new, empty
    // questionnaire from Name, Standard, ReportTemplate. The window loads in
    // FormShow, which its creator calls once the window is in place.
    TSectionForm(const QuestionnaireWindowContext &context, int NumberOfQuestions, const QString &Standard,
                 const QString &ReportTemplate, bool FromDatabase, int EntryIndex, const QString &Name,
                 QWidget *parent = nullptr);
    ~TSectionForm() override;

    // Creates the question editor, runs the loader and takes the first
    // snapshot. False when the stored questionnaire could not be read (the
    // error has been shown; the window should be closed).
    bool FormShow();
    bool IsLoading() const { return m_loading; }

    // QuestionnaireChild
    void Save() override;
    void SaveAs() override;
    void InsertMergeField(int index) override;
    // Save with its result: false when the questionnaire was not written (the
    // reason has been shown) and the window keeps its changes.
    bool SaveQuestionnaire();

    bool IsModified(bool update);
    void RebuildSectionLists();
    QTreeWidgetItem *AddUniqueChild(QTreeWidgetItem *parent, const QString &name);
    QTreeWidgetItem *AddQuestionNode(int index, int section, int subsection);
    void RenumberQuestions(QTreeWidgetItem *node);
    void OnThreadCreateTree();
    // The headings of the report template added to the editor's keyword
    // list; a missing template is told only with reportMissing.
    bool ReadReportKeywords(bool reportMissing = false);

    // Shows the question editor on question `index` (used by find).
    void OpenQuestion(int index);
    // The first question node in tree order that carries `index`, or null.
    QTreeWidgetItem *QuestionNode(int index) const;
    // The tree's outline text (a tab per level, the caption; CR LF between lines).
    QString OutlineText() const;
    // Section and subsection names with the question indexes of their nodes, in tree order.
    QuestionnaireOutline Outline() const;
    // A node's text by the caption rule of question nodes.
    static QString QuestionCaption(const QString &text);

    // TemplateLoaderWindow
    void OnLoadSection(void *&node, const QString &name) override;
    void OnLoadQuestion(int index, qint32 questionSection) override;
    // TemplateLoaderControls
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    void StepProgress() override;
    void SetStatusText(const QString &text) override;
    void SetRootCaption(const QString &caption) override;
    void LoadFinished() override;
    // QuestionEditorHost
    void OnQuestionText(int questionIndex, const QString &text) override;
    void OnQuestionInserted(int questionIndex) override;
    void OnQuestionDeleted(int questionIndex) override;

    // Tree commands.
    void GeneralMenuItemClick();
    void NewSectionClick();
    void SubSectionClick();
    void NewQuestionClick();
    void CopyQuestionClick();
    void PasteQuestionClick();
    void RenameMenuItemClick();
    void DeleteMenuItemClick();
    void MoveUpClick();
    void MoveDownClick();
    void BlankFormBtnClick();
    void Find1Click();
    void RefreshKeywordBynClick();
    void CheckKeywordBtnClick();
    void OpenReportBtnClick();
    void SectionTreeClick();

    // Tree events (called by the tree).
    bool SectionTreeEditing(QTreeWidgetItem *node);
    void SectionTreeEdited(QTreeWidgetItem *node, const QString &text);
    void SectionTreeDblClick(QTreeWidgetItem *under);
    bool SectionTreeKeyDown(int key);
    void SectionTreeStartDrag();
    void SectionTreeDragOver(QTreeWidgetItem *under);
    void SectionTreeDragDrop(QTreeWidgetItem *target);
    void SectionTreeEndDrag(QTreeWidgetItem *under);

    tagTEMPLATEHEADER TemplateHeader;
    TQuestionnaireForm *QuestionEditor = nullptr;
    QString FileName; // stays empty; named in the trace and the editor's caption
    int EntryIndex = 0;

    SectionTree *SectionTreeView;
    QTreeWidgetItem *RootNode;
    QToolBar *ToolBar1;
    QProgressBar *ProgressBar;
    QStatusBar *StatusBar1;
    QMenu *EditMenu;
    QMenu *PopupEditMenu;
    QAction *NewSection, *SubSection, *NewQuestion, *DeleteBtn, *ToolbarButton971, *MoveDownBtn;
    QAction *RefreshKeywordByn, *CheckKeywordBtn, *OpenReportBtn, *BlankFormBtn;
    QAction *GeneralMenuItem, *AddSectionMenuItem, *AddSubsectionMenuItem, *AddQuestionMenuItem, *RenameMenuItem,
        *DeleteMenuItem, *Find1;
    QAction *GeneralPopup, *AddSectionPopup, *AddSubsectionPopup, *AddQuestionPopup, *CopyQuestion, *PasteQuestion,
        *RenamePopup, *Delete1;

    const QuestionnaireWindowContext &Context() const { return m_context; }
    QuestionnaireWindowContext &Context() { return m_context; }

    static const QString SaveQuestionCaption; // "Save?"

protected:
    bool AskToClose() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void writeLog(const QString &label, const QString &text, int line) const;
    void repaintProgress();
    void setCaption(QTreeWidgetItem *node, const QString &caption);
    QString saveQuestionText() const;
    // Places a question's node by its QuestionSection; when no subsection can
    // take it, in the first subsection of the tree, made when there is none.
    QTreeWidgetItem *placeQuestion(int index, int section, int subsection);
    QTreeWidgetItem *holderSubsection();
    void syncQuestionSection(QTreeWidgetItem *node);
    void showEditor(int index, bool setCaption);
    void deleteNode(QTreeWidgetItem *node);
    void shiftQuestionData(int from, int delta);
    // The search windows follow the questions they list.
    void questionRemoved(int questionIndex);
    void questionsSwapped(int a, int b);
    // Swaps the selected node with its sibling `step` (-1 above, +1 below).
    void swapWithSibling(int step);
    void updateMenuMerge(QMdiSubWindow *active);
    bool nameTakenByOther(const QString &name) const;
    int sectionIndex(const QTreeWidgetItem *node) const;
    int siblingIndex(const QTreeWidgetItem *node) const;

    QuestionnaireWindowContext m_context;
    std::unique_ptr<TTemplateThread> m_loader;
    bool m_fromDatabase = false;
    bool m_loading = false;
    int m_paintedPercent = -1;
    bool m_loadFailed = false;
    bool m_shown = false;
    bool m_headerChanged = false;
    bool m_settingCaption = false;
    bool m_editMenuMerged = false;
    QString m_editOldCaption;
    QTreeWidgetItem *m_editingNode = nullptr;

    QTreeWidgetItem *DragNode = nullptr;
    QTreeWidgetItem *DragOverNode = nullptr;
    bool LabelEditing = false;
    std::optional<tagRQuestion> CopyBuffer;
    std::array<QString, 6> CopyTexts;
    bool DropDone = false;
    std::optional<QString> TreeSnapshot;
    TQuestionGeneralForm *QuestionGeneralForm = nullptr;
    TNewQuestionnaireForm *NewQuestionnaireForm = nullptr;

    friend class SectionTree;
};
