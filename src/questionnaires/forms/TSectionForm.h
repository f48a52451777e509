#pragma once

#include "QuestionnaireWindowContext.h"
#include "QuestionnaireChild.h"
#include "questionnaires/QuestionnaireModel.h"
#include "questionnaires/TemplateLoaderControls.h"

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
class QuestionnaireDocument;
class SectionTree;
class TNewQuestionnaireForm;
class TQuestionGeneralForm;
class TQuestionnaireForm;
class QuestionnaireLoader;

// The window in which one questionnaire is edited: a tree of the
// questionnaire (root), its sections, their subsections and the questions of
// each subsection. It owns the open questionnaire (Document), the loader
// that fills it and the modal question editor.
//
// The tree is a view of the document: every command changes the document,
// and the tree follows the document's signals. Each question node carries
// its question's index in the document (no index twice), at the place the
// document's outline gives it.
class TSectionForm : public QuestionnaireChild, public TemplateLoaderControls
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

    // Creates the question editor and runs the loader. False when the stored
    // questionnaire could not be read (the error has been shown; the window
    // should be closed).
    bool FormShow();
    bool IsLoading() const { return m_loading; }

    // QuestionnaireChild
    void Save() override;
    void SaveAs() override;
    // Into the question editor that is open, whichever window it belongs to.
    void InsertMergeField(int index) override;
    // Save with its result: false when the questionnaire was not written (the
    // reason has been shown) and the window keeps its changes.
    bool SaveQuestionnaire();

    // Whether the document changed since it was loaded or saved.
    bool IsModified() const;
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
    // Section and subsection names with the question indexes of their nodes,
    // in tree order, as the tree shows them.
    QuestionnaireOutline Outline() const;
    // A node's text by the caption rule of question nodes.
    static QString QuestionCaption(const QString &text);

    // TemplateLoaderControls
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    void StepProgress() override;
    void SetStatusText(const QString &text) override;
    void LoadFinished() override;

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

    QuestionnaireDocument *Document;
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
    void showEvent(QShowEvent *event) override;

private:
    void buildActions();
    void writeLog(const QString &label, const QString &text, int line) const;
    void repaintProgress();
    void setCaption(QTreeWidgetItem *node, const QString &caption);
    QString saveQuestionText() const;
    void showEditor(int index, bool setCaption);
    void deleteNode(QTreeWidgetItem *node);
    void shiftQuestionData(int from, int delta);

    // The tree following the document.
    void observeDocument();
    void rebuildTree();
    QTreeWidgetItem *sectionNode(int section, int subsection) const;
    // The document's name for a root, section or subsection node.
    QString nodeName(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *addSectionNode(QTreeWidgetItem *parent, const QString &name);
    QTreeWidgetItem *addQuestionNode(int index);
    void onHeaderChanged();
    void onSectionInserted(int section, int subsection);
    void onSectionRenamed(int section, int subsection);
    void onSectionRemoved(int section, int subsection);
    void onSectionsSwapped(int section, int subsection, int other);
    void onSubsectionMoved(int section, int subsection, int toSection);
    void onQuestionInserted(int index);
    void onQuestionRemoved(int index);
    void onQuestionsSwapped(int a, int b);
    void onQuestionMoved(int index);
    void onQuestionChanged(int index);
    // Swaps the selected node with its sibling `step` (-1 above, +1 below).
    void swapWithSibling(int step);
    void updateMenuMerge(QMdiSubWindow *active);
    // The frame's caption: the name, and a mark while there are unsaved changes.
    void updateTitle();
    // The list entry's properties as the database holds them, taken after a
    // load or a save; a close that discards the changes puts them back.
    void rememberStoredEntry();
    void restoreStoredEntry();
    bool nameTakenByOther(const QString &name) const;
    int sectionIndex(const QTreeWidgetItem *node) const;
    int siblingIndex(const QTreeWidgetItem *node) const;

    QuestionnaireWindowContext m_context;
    std::unique_ptr<QuestionnaireLoader> m_loader;
    bool m_fromDatabase = false;
    bool m_loading = false;
    int m_paintedPercent = -1;
    bool m_loadFailed = false;
    bool m_shown = false;
    bool m_settingCaption = false;
    bool m_editMenuMerged = false;
    QTreeWidgetItem *m_editingNode = nullptr;
    bool m_hasStoredEntry = false;
    QString m_storedName;
    QString m_storedStandard;
    QString m_storedReportTemplate;

    QTreeWidgetItem *DragNode = nullptr;
    QTreeWidgetItem *DragOverNode = nullptr;
    bool LabelEditing = false;
    std::optional<tagRQuestion> CopyBuffer;
    std::array<QString, 6> CopyTexts;
    bool DropDone = false;
    TQuestionGeneralForm *QuestionGeneralForm = nullptr;
    TNewQuestionnaireForm *NewQuestionnaireForm = nullptr;

    friend class SectionTree;
};
