#pragma once

#include "AnswerBinding.h"
#include "SurveyChild.h"
#include "SurveyWindowContext.h"
#include "projects/MergeValue.h"
#include "projects/ResponseClass.h"
#include "questionnaires/ReportStream.h"

#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QIcon;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class RichTextEdit;
class QProgressBar;
class QRadioButton;
class QSizeGrip;
class QTabBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TTextEntry;

// The window of one survey of the open project: an index tree of its
// questions, one question at a time on the answer panel of its type, and the
// commands that store and save the answers. It shows the survey document it
// owns (SurveyAnswers), writes the controls into it through its methods and
// follows its signals; nothing reaches the project database before
// SaveResponse.
class TResponseForm : public SurveyChild
{
    Q_OBJECT

public:
    // Item data roles of IndexTree.
    static constexpr int QuestionRole = Qt::UserRole;  // a question node's question index
    static constexpr int ImageRole = Qt::UserRole + 1; // the node's image index

    static constexpr int NodeRootImage = 12;
    static constexpr int NodeSectionImage = 9;
    static constexpr int NodeSubsectionImage = 8;
    static constexpr int NodeQuestionImage = 10;
    static constexpr int NodeVisitedImage = 18;
    // Entries one repeated group can hold: what the answer slots can store.
    static constexpr int MaxGroupEntries = AnswerSlot::MaxInstances;

    explicit TResponseForm(const SurveyWindowContext &context, QWidget *parent = nullptr);
    ~TResponseForm() override;

    // Loads the survey SurveyID and shows its first question. False when the
    // survey could not be loaded: the message has been shown and the window
    // closes itself (it is deleted later, as the creator still holds it).
    bool LoadSurvey();
    // Stores the answer shown and writes every answer of the survey. False
    // when refused (loading, or a save under way) or when the write failed
    // (shown to the user); the survey then stays modified.
    bool SaveResponse();
    // Stores the controls shown into the document and marks the question seen.
    void StoreCurrentAnswer();
    // 1 next, 2 previous, 3 first, 4 last question.
    void NavigateQuestion(int mode);
    void BuildIndexTree();
    void ShowQuestion(const SurveyResponse &response);
    void AnswerToControls(int panel, const SurveyResponse &response);
    // Reads the values of the shown panel's controls into the answer.
    void ControlsToAnswer(SAnswer &answer) const;
    // Whether the survey has changes not yet saved (the document's flag).
    bool IsModified() const { return SurveyAnswers.IsModified(); }
    void LayoutChoicePanel(int type);
    QWidget *PanelByIndex(int index) const;
    // The panel index of a type code's low byte; unknown codes take panel 0.
    static int PanelOfType(int type);

    // SurveyChild
    void Save() override;

    // Handlers.
    void CloseBtnClick();
    void BeginBtnClick() { NavigateQuestion(3); }
    void PrevBtn1Click() { NavigateQuestion(2); }
    void NextBtn1Click() { NavigateQuestion(1); }
    void EndBtnClick() { NavigateQuestion(4); }
    void IndexTreeDblClick(QTreeWidgetItem *node);
    void ShrinkButtonClick();
    void Panel1Resize();
    void FormResize();
    void tNumTabsClick();
    // A change of a bound control; the report preview follows it.
    void OnButtonClicked();
    // The window became the active one: the preview catches up.
    void FormActivate();

    // The report preview.
    void SelectReportPages(int type);
    void UpdateReportPreview();
    // Has the preview fill its merge fields anew and repaint.
    void TestButton1Click();
    void Next1Click();
    void Previous1Click();
    // The value of a merge field of the page shown, for the answer shown.
    void ReportRichTextMailMergeGetText(const QString &name, QString *contents);
    // A report text of the page shown with its merge fields replaced by
    // their values for the answer shown, as the report writes them.
    QByteArray PreviewText(const QByteArray &reportText);

    // The commands that insert into the answer field being edited, and the
    // list of unanswered questions.
    void InsertMacroClick();
    void InsertPictureClick();
    void InsertFileClick();
    void CheckAnswersBtnClick();
    void HelpBtnClick();
    // The answer field that takes an insertion: the focused one, else the
    // one that last had the focus while it shows; null when there is none.
    QWidget *InsertTarget() const;
    // Replaces the target's selection by the text, the caret after it.
    static void InsertIntoTarget(QWidget *target, const QString &text);

    // The question nodes of IndexTree in tree order.
    std::vector<QTreeWidgetItem *> QuestionNodes() const;
    // The direct children of each panel that carry a binding.
    const std::vector<AnswerBinding::Entry> &Bindings(int panel) const { return m_bindings[size_t(panel)]; }
    static int NodeImage(const QTreeWidgetItem *node);
    // The picture of an image index of the shared image list.
    static QIcon Image(int image);
    QString Caption() const { return m_caption; }
    bool IsLoading() const { return !Loaded; }
    // Bound-control changes reported while not filling.
    int ReportedChanges() const { return m_reportedChanges; }
    TTextEntry *TextEntry();

    // Members.
    ResponseClass SurveyAnswers;
    ReportStream ReportTexts;
    QTabBar *GroupTabs = nullptr;
    qint32 CurrentType = 0;
    qint32 ReportPageCount = 0;
    std::array<qint32, 5> ReportPages{};
    qint32 ReportPage = 0;
    QTreeWidgetItem *RootNode = nullptr;
    QTreeWidgetItem *CurrentNode = nullptr;
    QWidget *CurrentPanel = nullptr;
    bool Filling = false;
    bool Loaded = false;
    qint32 CurrentNumber = -1;
    qint32 ShownNumber = 0;
    QString SurveyName;
    qint32 SurveyID = 0;
    QString QuestionnaireName;

    // Components.
    QToolBar *Toolbar971;
    QAction *SaveBtn, *InsertMacro, *InsertPicture, *InsertFile, *CheckAnswersBtn, *HelpBtn;
    QFrame *Panel1;
    QToolButton *ShrinkButton;
    QLabel *Label1, *Label9, *NumberLabel;
    QLineEdit *Name, *Standard, *NumResponses, *HiddenName;
    QFrame *ProgressPanel;
    QLabel *Label2;
    QTabWidget *ResponseTabCtrl;
    QWidget *Index, *TheQuestionOneTab, *ResponseTab;
    QTreeWidget *IndexTree;
    QFrame *Panel4, *Panel5;
    QLabel *QuestionNumber;
    QLineEdit *ReportSection;
    QLabel *NothingLabel; // Panel4's caption, seen while the editor is hidden
    RichTextEdit *ReportRichText;
    QFrame *Panel2;
    QToolBar *ControlBar;
    QAction *FirstBtn, *PrevBtn, *NextBtn, *LastBtn, *Previous, *Next;
    QSizeGrip *Gripper;
    QProgressBar *ProgressTemp;
    QMenu *PopupMenu1;
    QAction *SaveandClose1, *InsertMacro1, *InsertPicture1, *InsertFile1;

    // The answer panels and the controls the window arranges by name.
    QWidget *GeneralParentPanel;
    std::array<QWidget *, 9> PocketPanels{};
    QFrame *RPanel, *PanelMC2, *PanelMC3;
    std::array<QRadioButton *, 6> LRadioButtons{}; // LRadioButton1 to LRadioButton6
    QLabel *PSubjectProperty, *PAdjoiningProperty, *PSurroundingProperty, *StaticAdditional;
    QPlainTextEdit *AnswerOne0;
    QWidget *BoolQTwo3, *AnswerTwo3, *BoolQTwo4, *AnswerTwo4;
    QLineEdit *Number0;
    QWidget *UpDownThree0;
    QComboBox *MultiAnswerThree1;
    QComboBox *MultiAnswerFive4;

    static const QString SaveChangesCaption; // "Save Changes"

Q_SIGNALS:
    // A bound control changed while not filling, or another question or
    // entry is shown: what the report preview follows.
    void controlsChanged();

protected:
    bool AskToClose() override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildLayout();
    void buildPanels();
    QWidget *buildPanelOne(QWidget *parent);
    QWidget *buildPanelTwo(QWidget *parent);
    QWidget *buildPanelThree(QWidget *parent);
    QWidget *buildPanelFour(QWidget *parent);
    QWidget *buildPanelFive(QWidget *parent);
    QWidget *buildPanelSix(QWidget *parent);
    QWidget *buildPanelSeven(QWidget *parent);
    QWidget *buildPanelEight(QWidget *parent);
    QWidget *buildPanelNine(QWidget *parent);
    void connectChanges();
    void runCommand(const std::function<void()> &command);
    void setCloseItemEnabled(bool enabled);
    void setCaption(const QString &caption);
    void storeShownControls();
    // Which entry of the answer the panel shows: -1 for the answer itself,
    // k for entry k of its repeated group; none when the group's tab is on
    // no entry.
    std::optional<int> shownEntry(const SAnswer &answer) const;
    void refreshPreview();
    void connectDocument();
    QTreeWidgetItem *nodeOfQuestion(int index) const;
    void fillRadios(const SAnswer &answer, int type);
    void storeRadios(SAnswer &answer) const;
    void clearRadios();
    void placeRadio(int button, QWidget *parent, int left, int top);
    void settleChoicePanel(int type);
    void setGroupChildrenShown(bool shown);
    void fillFromGroup(int instance);
    void groupTabChanged(int index);
    void selectTab(int index);
    void setNodeImage(QTreeWidgetItem *node, int image);
    void updateNavigation();
    int ordinalOf(const QTreeWidgetItem *node) const;
    void closeAfterFailedLoad();
    void buildReportPage();
    void insertMarker(const QString &caption, const QString &filter, const QString &defaultSuffix,
                      const QString &prefix, bool picture);
    // The answer row the preview describes: the shown question's (or the
    // selected entry's) answer with the panel's controls read over it.
    SAnswer previewRow();
    MergeValue reportFieldValue(const SAnswer &row, const QString &name) const;
    bool isAnswerField(const QWidget *widget) const;
    void updateInsertCommands();

    SurveyWindowContext m_context;
    std::array<std::vector<AnswerBinding::Entry>, 9> m_bindings;
    QWidget *m_choiceArea = nullptr; // the place of the choice buttons on PocketPanelOne
    TTextEntry *m_textEntry = nullptr;
    QMetaObject::Connection m_activation;
    // The selection of a one-line answer field while the frame holds the focus.
    QPointer<QLineEdit> m_keptEdit;
    int m_keptStart = 0;
    int m_keptLength = 0;
    QString m_caption;
    int m_lastTab = -1;
    int m_reportedChanges = 0;
    bool m_saving = false;
    bool m_loadFailed = false;
    bool m_placed = false;
    QPointer<QWidget> m_lastAnswerField;
    QObject m_focusWatch;
};
