// The questionnaire window: construction, loading, the tree model and its
// helpers, saving and closing. The tree commands are in TSectionFormEdit.cpp.
#include "TSectionForm.h"

#include "SectionTree.h"
#include "TFindForm.h"
#include "TNewQuestionnaireForm.h"
#include "TQuestionnaireForm.h"
#include "platform/AppLog.h"
#include "settings/ProgramSettings.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/ProgramPictures.h"
#include "platform/forms/ToolBarHints.h"
#include "platform/forms/DialogRunner.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireName.h"
#include "questionnaires/QuestionnaireSaver.h"
#include "questionnaires/QuestionnaireLoader.h"

#include <QStyle>
#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString TraceSource = QStringLiteral("\\Sections");
// QuestionCaption adds "..." only when the text is exactly this many characters long. A
// 280-character question is shown as 283 characters, while one of 279 or 300 characters is shown
// unchanged.
constexpr int CaptionLimit = 280;

// Moves child `from` of parent to position `to`, keeping the subtree's expanded nodes expanded.
void moveChild(QTreeWidgetItem *parent, int from, int to)
{
    // Equal positions need no work. Without this check the node would be taken out and put back,
    // which changes nothing but still redraws it and resets expansion.
    if (from == to)
        return;
    // The expanded state is kept by the view, not the item, so it is lost once the item leaves the
    // tree. Every expanded node in the moved subtree is recorded first and expanded again after
    // the item is reinserted.
    QList<QTreeWidgetItem *> expanded;
    std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *node) {
        if (node->isExpanded())
            expanded.append(node);
        for (int i = 0; i < node->childCount(); ++i)
            collect(node->child(i));
    };
    QTreeWidgetItem *node = parent->child(from);
    collect(node);
    parent->takeChild(from);
    // `to` is an index in the list after removal. Moving from 3 to 1 puts the node before the old
    // child 1. Moving from 1 to 3 puts it after the old child 3.
    parent->insertChild(to, node);
    for (QTreeWidgetItem *e : std::as_const(expanded))
        e->setExpanded(true);
}

// Takes the text after whichever separator comes last, a backslash or a slash. "C:\q/a.txt" gives
// "a.txt". With no separator, lastIndexOf returns -1 and the whole path comes back.
QString fileNamePart(const QString &path)
{
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(slash + 1);
}
} // namespace

// Caption of the Yes/No/Cancel prompt that AskToClose shows before closing a modified
// questionnaire.
const QString TSectionForm::SaveQuestionCaption = QStringLiteral("Save?");

TSectionForm::TSectionForm(const QuestionnaireWindowContext &context, int NumberOfQuestions, const QString &Standard,
                           const QString &ReportTemplate, bool FromDatabase, int EntryIndexArg, const QString &Name,
                           QWidget *parent)
    : QuestionnaireChild(parent), m_context(context), m_fromDatabase(FromDatabase)
{
    setObjectName(QStringLiteral("TSectionForm"));
    // Starts as the index the caller gave. For a questionnaire from the database it is replaced by
    // the list's current index for Name when that name is found.
    EntryIndex = EntryIndexArg;

    SectionTreeView = new SectionTree(this, this);
    SectionTreeView->setObjectName(QStringLiteral("SectionTree"));
    // Focusing the window passes keyboard focus straight to the tree.
    setFocusProxy(SectionTreeView);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(22, 22));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // A placeholder range. SetProgressMaximum replaces it once the loader knows how much it will
    // read.
    ProgressBar->setRange(0, 100);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Top to bottom: toolbar, then the tree, which takes all spare height (stretch 1), then the
    // progress bar and the status bar.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(SectionTreeView, 1);
    layout->addWidget(ProgressBar);
    layout->addWidget(StatusBar1);
    // The actions and both menus must exist before the tree's context-menu handler can show
    // PopupEditMenu.
    buildActions();

    // Root, section and subsection nodes carry 0 in QuestionRole. Only question nodes carry a
    // question index. The tree stays disabled until LoadFinished, or until the new-questionnaire
    // branch below enables it.
    RootNode = new QTreeWidgetItem(SectionTreeView, {QStringLiteral("Loading...")});
    RootNode->setFlags(RootNode->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    RootNode->setData(0, SectionTree::QuestionRole, 0);
    SectionTree::SetImageIndex(RootNode, 0);
    SectionTreeView->setEnabled(false);

    CommandBoundary::Connect(SectionTreeView, &QTreeWidget::currentItemChanged, this, [this] { SectionTreeClick(); });
    CommandBoundary::Connect(SectionTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A right-click on an item makes it current, so the popup commands act on it. A click on
        // empty space leaves the current item as it was.
        if (QTreeWidgetItem *item = SectionTreeView->itemAt(at))
            SectionTreeView->setCurrentItem(item);
        PopupEditMenu->popup(SectionTreeView->viewport()->mapToGlobal(at));
    });
    // However an edit's text reaches the node (Enter, a click elsewhere, a
    // command that moves the selection), it goes through the same checks.
    CommandBoundary::Connect(SectionTreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int column) {
        // setCaption raises m_settingCaption while it writes. Captions the code sets itself
        // therefore never come back here as user edits.
        if (m_settingCaption || column != 0)
            return;
        const int level = SectionTree::Level(node);
        // Only the root, section and subsection levels are renamed here. Text equal to the
        // document's name for that node means nothing changed, for example when an edit is
        // confirmed untouched.
        if (level < 0 || level > 2 || node->text(0) == nodeName(node))
            return;
        SectionTreeEdited(node, node->text(0));
    });

    Document = new QuestionnaireDocument(this);
    // The loader reads from QuestionDB. It reports progress and status through this window's
    // loader methods and fills Document.
    m_loader = std::make_unique<QuestionnaireLoader>(*m_context.QuestionDB);
    m_loader->SetControls(this);
    m_loader->SetDocument(Document);
    tagTEMPLATEHEADER header;
    header.Name = Name;
    // For a stored questionnaire only the header is set up here. The questions are read in
    // FormShow, so the tree stays disabled and the progress bar stays visible until then.
    if (FromDatabase) {
        writeLog(QStringLiteral("TSectionForm()"), fileNamePart(Name) + QStringLiteral(" {ThreadCreate}"), 70);
        writeLog(QStringLiteral("TSectionForm()"), Name, 74);
        // The list entry of this name; the index given may be stale after a re-sort.
        const int entry = m_context.List ? m_context.List->Find(Name) : -1;
        if (entry >= 0) {
            const SQList &e = m_context.List->QuestionnaireEntries[size_t(entry)];
            header.Standard = e.Standard;
            header.ReportTemplate = e.ReportTemplate;
            EntryIndex = entry;
        }
        Document->Load(std::move(header), {});
        setWindowTitle(Name);
    } else {
        writeLog(QStringLiteral("TSectionForm()"), QStringLiteral("{NewSectionTree}"), 87);
        setCaption(RootNode, Name);
        setWindowTitle(Name);
        SectionTreeView->setEnabled(true);
        ProgressBar->hide();
        header.Standard = Standard;
        header.ReportTemplate = ReportTemplate;
        header.NumberOfQuestions = NumberOfQuestions;
        Document->Load(std::move(header), {});
    }
    // The tree follows the document's signals only from here on, after the initial Load.
    observeDocument();
    resize(420, 480);
}

TSectionForm::~TSectionForm()
{
    // With a null active window, updateMenuMerge removes this window's Edit menu from the main
    // menu bar if it is still merged there.
    updateMenuMerge(nullptr);
}

void TSectionForm::buildActions()
{
    // Builds each command as an action owned by this window. The tooltip and status tip are set
    // only for a non-empty hint. SP_CustomBase serves as the "no icon" marker.
    auto action = [this](const char *name, const char *caption, const char *hint, QStyle::StandardPixmap icon,
                         void (TSectionForm::*handler)()) {
        auto *a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (*hint) {
            a->setToolTip(QString::fromLatin1(hint));
            a->setStatusTip(QString::fromLatin1(hint));
        }
        if (icon != QStyle::SP_CustomBase)
            a->setIcon(ProgramPictures::Get(icon));
        // An open label edit ends first, so no command works on a node
        // whose new name is still pending.
        CommandBoundary::Connect(a, &QAction::triggered, this, [this, handler] {
            SectionTreeView->EndEdit();
            (this->*handler)();
        });
        return a;
    };
    constexpr QStyle::StandardPixmap none = QStyle::SP_CustomBase;

    // One handler is often bound to several actions, for example NewSectionClick to NewSection,
    // AddSectionMenuItem and AddSectionPopup. Enabling or disabling one of those actions does not
    // affect the others.
    NewSection = action("NewSection", "Add Section", "Add a section", QStyle::SP_DirIcon, &TSectionForm::NewSectionClick);
    SubSection = action("SubSection", "Add Subsection", "Add a sub-section", QStyle::SP_DirOpenIcon,
                        &TSectionForm::SubSectionClick);
    NewQuestion = action("NewQuestion", "Add Question", "Add a question", QStyle::SP_FileIcon,
                         &TSectionForm::NewQuestionClick);
    DeleteBtn = action("DeleteBtn", "Delete", "Delete section or question", QStyle::SP_TrashIcon,
                       &TSectionForm::DeleteMenuItemClick);
    ToolbarButton971 = action("ToolbarButton971", "Move Up", "Move section or question up", QStyle::SP_ArrowUp,
                              &TSectionForm::MoveUpClick);
    MoveDownBtn = action("MoveDownBtn", "Move Down", "Move section or question down", QStyle::SP_ArrowDown,
                         &TSectionForm::MoveDownClick);
    RefreshKeywordByn = action("RefreshKeywordByn", "Refresh Keywords", "Refresh keywords from Report Template",
                               QStyle::SP_BrowserReload, &TSectionForm::RefreshKeywordBynClick);
    CheckKeywordBtn = action("CheckKeywordBtn", "Check Keywords", "Check report section (keyword) usage",
                             QStyle::SP_DialogApplyButton, &TSectionForm::CheckKeywordBtnClick);
    OpenReportBtn = action("OpenReportBtn", "Open Report Template", "Open Report Template",
                           QStyle::SP_FileDialogContentsView, &TSectionForm::OpenReportBtnClick);
    BlankFormBtn = action("BlankFormBtn", "Blank Form", "Create blank questionnaire form", QStyle::SP_FileDialogNewFolder,
                          &TSectionForm::BlankFormBtnClick);
    ToolBar1->addActions({NewSection, SubSection, NewQuestion, DeleteBtn, ToolbarButton971, MoveDownBtn});
    ToolBar1->addSeparator();
    ToolBar1->addActions({RefreshKeywordByn, CheckKeywordBtn, OpenReportBtn, BlankFormBtn});
    ToolBarHints::ClearOnLeave(ToolBar1);

    GeneralMenuItem = action("GeneralMenuItem", "General", "", none, &TSectionForm::GeneralMenuItemClick);
    AddSectionMenuItem = action("AddSectionMenuItem", "Add Section", "", none, &TSectionForm::NewSectionClick);
    AddSubsectionMenuItem = action("AddSubsectionMenuItem", "Add Subsection", "", none, &TSectionForm::SubSectionClick);
    AddQuestionMenuItem = action("AddQuestionMenuItem", "Add Question", "", none, &TSectionForm::NewQuestionClick);
    RenameMenuItem = action("RenameMenuItem", "&Rename", "", none, &TSectionForm::RenameMenuItemClick);
    DeleteMenuItem = action("DeleteMenuItem", "&Delete", "", none, &TSectionForm::DeleteMenuItemClick);
    Find1 = action("Find1", "Find", "", none, &TSectionForm::Find1Click);
    // The Edit menu belongs to this window but is shown in the main window's bar by
    // updateMenuMerge. Its objectName is how that method recognises other windows' Edit menus.
    EditMenu = new QMenu(QStringLiteral("&Edit"), this);
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    EditMenu->addAction(GeneralMenuItem);
    EditMenu->addSeparator();
    EditMenu->addActions({AddSectionMenuItem, AddSubsectionMenuItem, AddQuestionMenuItem});
    EditMenu->addSeparator();
    EditMenu->addActions({RenameMenuItem, DeleteMenuItem, Find1});

    GeneralPopup = action("GeneralPopup", "General", "", none, &TSectionForm::GeneralMenuItemClick);
    AddSectionPopup = action("AddSectionPopup", "Add Section", "", none, &TSectionForm::NewSectionClick);
    AddSubsectionPopup = action("AddSubsectionPopup", "Add Subsection", "", none, &TSectionForm::SubSectionClick);
    AddQuestionPopup = action("AddQuestionPopup", "Add Question", "", none, &TSectionForm::NewQuestionClick);
    CopyQuestion = action("CopyQuestion", "Copy", "", none, &TSectionForm::CopyQuestionClick);
    PasteQuestion = action("PasteQuestion", "Paste", "", none, &TSectionForm::PasteQuestionClick);
    RenamePopup = action("RenamePopup", "&Rename", "", none, &TSectionForm::RenameMenuItemClick);
    Delete1 = action("Delete1", "&Delete", "", none, &TSectionForm::DeleteMenuItemClick);
    // Shown by the tree's context-menu handler. Only this menu carries Copy and Paste.
    PopupEditMenu = new QMenu(this);
    PopupEditMenu->setObjectName(QStringLiteral("PopupEditMenu"));
    PopupEditMenu->addAction(GeneralPopup);
    PopupEditMenu->addSeparator();
    PopupEditMenu->addActions({AddSectionPopup, AddSubsectionPopup, AddQuestionPopup});
    PopupEditMenu->addSeparator();
    PopupEditMenu->addActions({CopyQuestion, PasteQuestion, RenamePopup, Delete1});

    // Work supplied by other parts of the program: unavailable until installed.
    const QuestionnaireWindowHooks &hooks = m_context.Hooks;
    // An empty hook converts to false, which leaves its action disabled. Nothing in this file
    // enables these actions again later.
    RefreshKeywordByn->setEnabled(bool(hooks.ReadReportKeywords));
    CheckKeywordBtn->setEnabled(bool(hooks.CheckKeywords));
    OpenReportBtn->setEnabled(bool(hooks.OpenReportTemplate));
    BlankFormBtn->setEnabled(bool(hooks.BlankForm));
    Find1->setEnabled(bool(hooks.OpenFind));
}

void TSectionForm::writeLog(const QString &label, const QString &text, int line) const
{
    // Without a log in the context, nothing is written. The line number is passed through
    // unchanged as part of the entry.
    if (m_context.Log)
        m_context.Log->WriteLogLine(TraceSource, label, text, line);
}

void TSectionForm::setCaption(QTreeWidgetItem *node, const QString &caption)
{
    // A null node or unchanged text returns early, so no itemChanged signal is raised for nothing.
    if (!node || node->text(0) == caption)
        return;
    // itemChanged is emitted during setText, so the flag must be up around the call. Otherwise the
    // tree's handler would treat the new caption as a user rename.
    m_settingCaption = true;
    node->setText(0, caption);
    m_settingCaption = false;
}

QString TSectionForm::QuestionCaption(const QString &text)
{
    QString caption = text;
    if (caption.size() == CaptionLimit)
        caption += QStringLiteral("...");
    // Line breaks become spaces so that each question fits on one tree row. "a\r\nb" becomes "a
    // b", with two spaces.
    caption.replace(QLatin1Char('\r'), QLatin1Char(' '));
    caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return caption;
}

bool TSectionForm::FormShow()
{
    // Only the first call does the work. Later calls, for example after the window is hidden and
    // shown again, return true at once.
    if (m_shown)
        return true;
    m_shown = true;
    writeLog(QStringLiteral("FormShow()"), fileNamePart(FileName), 129);

    // The editor must exist before ReadReportKeywords, which returns false without it. Each
    // question text the editor confirms renames that question's node.
    QuestionEditor = new TQuestionnaireForm(this, 0, Document);
    connect(QuestionEditor, &TQuestionnaireForm::questionTextConfirmed, this,
            [this](int index, const QString &text) { setCaption(QuestionNode(index), QuestionCaption(text)); });
    QuestionEditor->SendCommand = m_context.SendCommand;

    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (QMdiArea *area = sub->mdiArea()) {
            const QRect frame = area->viewport()->rect();
            // Where its creator placed it (new windows stand apart), in from the corner.
            const QPoint at = sub->pos() + QPoint(10, 10);
            // The width is 40% of the area's viewport, but at least 300. The height reaches down
            // to 10 pixels above the bottom, also at least 300. With a 1000x700 viewport and the
            // frame at (20,30), it goes to (30,40) at 400 by 650.
            sub->setGeometry(at.x(), at.y(), qMax(300, int(frame.width() * 0.4)), qMax(300, frame.height() - 10 - at.y()));
            // From here on, the Edit menu in the main bar follows whichever subwindow becomes
            // active.
            CommandBoundary::Connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) { updateMenuMerge(w); });
            updateMenuMerge(area->activeSubWindow());
        }
    }

    if (m_fromDatabase) {
        // While m_loading is set, closeEvent ignores close requests, AskToClose refuses, and
        // SaveQuestionnaire and SaveAs do nothing.
        m_loading = true;
        try {
            m_loader->ReadHeader(Document->Name());
            m_loader->LoadQuestionnaire();
        } catch (...) {
            // What was read never reached the document; the window is not
            // saved over the stored questionnaire.
            m_loading = false;
            CommandBoundary::ShowCurrentException(this);
            ProgressBar->hide();
            // Once set, saving stays refused and AskToClose lets the window close without asking.
            m_loadFailed = true;
            return false;
        }
        m_loading = false;
    }

    // Taken after the load, this holds the list entry's Standard and ReportTemplate before any
    // edit. Discarding changes or renaming on save can then put them back.
    if (m_fromDatabase)
        rememberStoredEntry();
    // From now on, each change of the modified state updates the frame's unsaved mark.
    connect(Document, &QuestionnaireDocument::modifiedChanged, this, &TSectionForm::updateTitle);
    ReadReportKeywords();
    OnThreadCreateTree();
    LabelEditing = false;
    PasteQuestion->setEnabled(false);
    SectionTreeClick();
    return true;
}

void TSectionForm::OnThreadCreateTree()
{
    writeLog(QStringLiteral("OnThreadCreateTree()"), QStringLiteral("ThreadTerminated"), 879);
    updateTitle();
}

void TSectionForm::updateTitle()
{
    // The frame copies this window's caption. Its own caption carries the unsaved-changes mark.
    setWindowTitle(Document->Name());
    // The frame copies this window's caption; its own carries the mark that
    // shows unsaved changes.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        QString caption = Document->Name();
        // Qt shows "[*][*]" as a literal "[*]". The name "a[*]b" becomes "a[*][*]b[*]", and only
        // the final "[*]" acts as the modified mark.
        caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); // a literal one in the name
        sub->setWindowTitle(caption + QStringLiteral("[*]"));
        sub->setWindowModified(Document->IsModified());
    }
}

void TSectionForm::rememberStoredEntry()
{
    // With no list, or a name the list does not hold, nothing is remembered and restoreStoredEntry
    // will do nothing.
    const int entry = m_context.List ? m_context.List->Find(Document->Name()) : -1;
    m_hasStoredEntry = entry >= 0;
    if (!m_hasStoredEntry)
        return;
    const SQList &e = m_context.List->QuestionnaireEntries[size_t(entry)];
    m_storedName = e.Name;
    m_storedStandard = e.Standard;
    m_storedReportTemplate = e.ReportTemplate;
}

void TSectionForm::restoreStoredEntry()
{
    // The entry is looked up by the remembered name, not the current one. After a rename, the
    // entry under the old name gets its Standard and ReportTemplate back. Its Name field is not
    // touched.
    const int entry = m_hasStoredEntry && m_context.List ? m_context.List->Find(m_storedName) : -1;
    if (entry < 0)
        return;
    SQList &e = m_context.List->QuestionnaireEntries[size_t(entry)];
    e.Standard = m_storedStandard;
    e.ReportTemplate = m_storedReportTemplate;
}

bool TSectionForm::ReadReportKeywords(bool reportMissing)
{
    if (!m_context.Hooks.ReadReportKeywords || !QuestionEditor)
        return false;
    // The heading style comes from the settings' SectionHeaderName, or is empty without settings.
    const QString style = m_context.Settings ? m_context.Settings->SectionHeaderName : QString();
    // The hook starts from the editor's current keywords and updates the list through the pointer.
    // reportMissing is passed through unchanged.
    QStringList keywords = QuestionEditor->Keywords();
    const bool complete = m_context.Hooks.ReadReportKeywords(Document->ReportTemplate(), style, &keywords,
                                                             reportMissing);
    // Headings read before a failure are offered all the same.
    QuestionEditor->SetKeywords(keywords);
    return complete;
}

// ---- loader ----------------------------------------------------------------

void TSectionForm::SetProgressMaximum(int maximum)
{
    // A negative maximum is clamped to 0. Qt shows a 0..0 range as a busy indicator rather than a
    // percentage.
    ProgressBar->setRange(0, qMax(0, maximum));
}

void TSectionForm::SetProgressPosition(int position)
{
    ProgressBar->setValue(position);
    repaintProgress();
}

void TSectionForm::StepProgress()
{
    // Stops at the maximum, so extra steps from the loader do not push the value past the range.
    if (ProgressBar->value() < ProgressBar->maximum()) {
        ProgressBar->setValue(ProgressBar->value() + 1);
        repaintProgress();
    }
}

void TSectionForm::repaintProgress()
{
    // The load runs on this thread and never returns to the event loop until
    // it is done: the bar is painted here, directly, at each whole percent.
    const int maximum = ProgressBar->maximum();
    // The product is taken in 64 bits so that value*100 cannot overflow int. A value of 37 with a
    // maximum of 200 gives 18%. Repainting only when the whole percent changes means at most about
    // a hundred repaints per load.
    const int percent = maximum > 0 ? int(qint64(ProgressBar->value()) * 100 / maximum) : 0;
    if (percent == m_paintedPercent || !ProgressBar->isVisible())
        return;
    m_paintedPercent = percent;
    ProgressBar->repaint();
}

void TSectionForm::SetStatusText(const QString &text)
{
    StatusBar1->showMessage(text);
}

void TSectionForm::LoadFinished()
{
    // Called by the loader when it is done. The tree becomes usable fully expanded, with the root
    // selected.
    ProgressBar->hide();
    SectionTreeView->setEnabled(true);
    SectionTreeView->expandAll();
    SectionTreeView->setCurrentItem(RootNode);
}

// ---- the tree as a view of the document ---------------------------------------

void TSectionForm::observeDocument()
{
    // Each document signal updates only the affected part of the tree. reset rebuilds everything
    // below the root.
    QuestionnaireDocument *d = Document;
    connect(d, &QuestionnaireDocument::reset, this, &TSectionForm::rebuildTree);
    connect(d, &QuestionnaireDocument::headerChanged, this, &TSectionForm::onHeaderChanged);
    connect(d, &QuestionnaireDocument::sectionInserted, this, &TSectionForm::onSectionInserted);
    connect(d, &QuestionnaireDocument::sectionRenamed, this, &TSectionForm::onSectionRenamed);
    connect(d, &QuestionnaireDocument::sectionRemoved, this, &TSectionForm::onSectionRemoved);
    connect(d, &QuestionnaireDocument::sectionsSwapped, this, &TSectionForm::onSectionsSwapped);
    connect(d, &QuestionnaireDocument::subsectionMoved, this, &TSectionForm::onSubsectionMoved);
    connect(d, &QuestionnaireDocument::questionInserted, this, &TSectionForm::onQuestionInserted);
    connect(d, &QuestionnaireDocument::questionRemoved, this, &TSectionForm::onQuestionRemoved);
    connect(d, &QuestionnaireDocument::questionsSwapped, this, &TSectionForm::onQuestionsSwapped);
    connect(d, &QuestionnaireDocument::questionMoved, this, &TSectionForm::onQuestionMoved);
}

void TSectionForm::rebuildTree()
{
    // Every node below the root is deleted next. Drag and edit pointers into them are cleared
    // first so none is left pointing at a freed node.
    DragNode = nullptr;
    DragOverNode = nullptr;
    m_editingNode = nullptr;
    qDeleteAll(RootNode->takeChildren());
    setCaption(RootNode, Document->Name());
    const QuestionnaireOutline &outline = Document->Outline();
    for (const SSection &section : outline) {
        QTreeWidgetItem *sectionItem = addSectionNode(RootNode, section.Name);
        for (const SSubsection &subsection : section.Subsections) {
            QTreeWidgetItem *subsectionItem = addSectionNode(sectionItem, subsection.Name);
            for (const qint32 index : subsection.Questions) {
                // An index outside the document's questions is shown as "New Question" rather than
                // read out of range.
                const QString text = index >= 0 && index < Document->QuestionCount()
                    ? Document->Questions()[size_t(index)].Question : QStringLiteral("New Question");
                auto *node = new QTreeWidgetItem(subsectionItem, {QuestionCaption(text)});
                // Question nodes are not editable in the tree. Their text changes only through the
                // question editor and onQuestionChanged.
                node->setFlags((node->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled) & ~Qt::ItemIsEditable);
                node->setData(0, SectionTree::QuestionRole, index);
                SectionTree::SetImageIndex(node, 10);
            }
        }
    }
}

QString TSectionForm::nodeName(const QTreeWidgetItem *node) const
{
    // A subsection's name is found from its section's index plus its own position among that
    // section's children.
    switch (SectionTree::Level(node)) {
    case 0:
        return Document->Name();
    case 1:
        return Document->SectionName(sectionIndex(node));
    case 2:
        return Document->SectionName(sectionIndex(node), siblingIndex(node));
    default:
        return QString();
    }
}

QTreeWidgetItem *TSectionForm::sectionNode(int section, int subsection) const
{
    // subsection < 0 asks for the section node itself. sectionNode(1, -1) is the second section
    // and sectionNode(1, 2) is its third subsection. Any index out of range gives null.
    QTreeWidgetItem *node = section >= 0 && section < RootNode->childCount() ? RootNode->child(section) : nullptr;
    if (!node || subsection < 0)
        return node;
    return subsection < node->childCount() ? node->child(subsection) : nullptr;
}

QTreeWidgetItem *TSectionForm::addSectionNode(QTreeWidgetItem *parent, const QString &name)
{
    // The node is always appended. Callers that need another position move it afterwards, as
    // onSectionInserted does.
    auto *node = new QTreeWidgetItem(parent, {name});
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    node->setData(0, SectionTree::QuestionRole, 0);
    SectionTree::SetImageIndex(node, SectionTree::Level(node) == 1 ? 9 : 8);
    return node;
}

QTreeWidgetItem *TSectionForm::addQuestionNode(int index)
{
    int section = 0, subsection = 0, position = 0;
    // PlaceOf reports where the document keeps the question. Without a place, no node is made.
    if (!Document->PlaceOf(index, &section, &subsection, &position))
        return nullptr;
    // A place the document made for the question (a holder section) is new to the tree too.
    while (RootNode->childCount() < Document->SectionCount())
        addSectionNode(RootNode, Document->SectionName(RootNode->childCount()));
    QTreeWidgetItem *sectionItem = RootNode->child(section);
    bool madeHolder = false;
    while (sectionItem->childCount() < Document->SubsectionCount(section)) {
        addSectionNode(sectionItem, Document->SectionName(section, sectionItem->childCount()));
        madeHolder = true;
    }
    if (madeHolder) {
        RootNode->setExpanded(true);
        sectionItem->setExpanded(true);
    }
    QTreeWidgetItem *subsectionItem = sectionItem->child(subsection);
    const QString text = index >= 0 && index < Document->QuestionCount() ? Document->Questions()[size_t(index)].Question
                                                                         : QStringLiteral("New Question");
    auto *node = new QTreeWidgetItem({QuestionCaption(text)});
    node->setFlags((node->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled) & ~Qt::ItemIsEditable);
    node->setData(0, SectionTree::QuestionRole, index);
    SectionTree::SetImageIndex(node, 10);
    // The position is clamped to the subsection's child count. The node goes last rather than
    // failing when the tree holds fewer questions there than the document.
    subsectionItem->insertChild(qMin(position, subsectionItem->childCount()), node);
    return node;
}

int TSectionForm::sectionIndex(const QTreeWidgetItem *node) const
{
    // The section a section or subsection node belongs to.
    while (node && SectionTree::Level(node) > 1)
        node = node->parent();
    // Subsection and question nodes climb to their section first. The root has no parent in this
    // tree, so it gives -1, as does a null node.
    return node && node->parent() ? node->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(node)) : -1;
}

int TSectionForm::siblingIndex(const QTreeWidgetItem *node) const
{
    // The position among the node's siblings. The top-level root gives -1.
    return node && node->parent() ? node->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(node)) : -1;
}

QTreeWidgetItem *TSectionForm::QuestionNode(int index) const
{
    // A linear scan over every question node, returning the first whose QuestionRole equals index,
    // or null if none does.
    for (int s = 0; s < RootNode->childCount(); ++s) {
        QTreeWidgetItem *section = RootNode->child(s);
        for (int b = 0; b < section->childCount(); ++b) {
            QTreeWidgetItem *sub = section->child(b);
            for (int q = 0; q < sub->childCount(); ++q) {
                if (sub->child(q)->data(0, SectionTree::QuestionRole).toInt() == index)
                    return sub->child(q);
            }
        }
    }
    return nullptr;
}

void TSectionForm::shiftQuestionData(int from, int delta)
{
    // Keeps the QuestionRole indexes in step with the document's numbering. After an insert at 5
    // with delta 1, nodes 5 and 6 become 6 and 7, and index 5 is free for the new node.
    for (int s = 0; s < RootNode->childCount(); ++s) {
        QTreeWidgetItem *section = RootNode->child(s);
        for (int b = 0; b < section->childCount(); ++b) {
            QTreeWidgetItem *sub = section->child(b);
            for (int q = 0; q < sub->childCount(); ++q) {
                QTreeWidgetItem *node = sub->child(q);
                const int index = node->data(0, SectionTree::QuestionRole).toInt();
                if (index >= from)
                    node->setData(0, SectionTree::QuestionRole, index + delta);
            }
        }
    }
}

void TSectionForm::onHeaderChanged()
{
    setCaption(RootNode, Document->Name());
    updateTitle();
}

void TSectionForm::onSectionInserted(int section, int subsection)
{
    // subsection < 0 means a top-level section under the root. Otherwise it is a subsection of
    // `section`.
    QTreeWidgetItem *parent = subsection < 0 ? RootNode : sectionNode(section, -1);
    const int position = subsection < 0 ? section : subsection;
    // A position beyond the current child count cannot be placed, so the signal is ignored.
    if (!parent || position > parent->childCount())
        return;
    QTreeWidgetItem *node = addSectionNode(parent, Document->SectionName(section, subsection));
    // The node was appended at the end. It is moved back to the position the document reported
    // when that is earlier.
    if (parent->indexOfChild(node) != position)
        parent->insertChild(position, parent->takeChild(parent->indexOfChild(node)));
}

void TSectionForm::onSectionRenamed(int section, int subsection)
{
    setCaption(sectionNode(section, subsection), Document->SectionName(section, subsection));
}

void TSectionForm::onSectionRemoved(int section, int subsection)
{
    if (QTreeWidgetItem *node = sectionNode(section, subsection))
        deleteNode(node);
}

void TSectionForm::onSectionsSwapped(int section, int subsection, int other)
{
    QTreeWidgetItem *parent = subsection < 0 ? RootNode : sectionNode(section, -1);
    const int position = subsection < 0 ? section : subsection;
    // With positions 2 and 3, moving child 3 to 2 leaves the old child 2 at 3, so the two have
    // changed places.
    if (!parent || qMax(position, other) >= parent->childCount())
        return;
    // The lower of the two moves up, whichever way the selection goes.
    moveChild(parent, qMax(position, other), qMin(position, other));
}

void TSectionForm::onSubsectionMoved(int section, int subsection, int toSection)
{
    QTreeWidgetItem *node = sectionNode(section, subsection);
    QTreeWidgetItem *target = sectionNode(toSection, -1);
    if (!node || !target)
        return;
    // Only the moved node's own expansion is kept. It is appended as the last subsection of the
    // target section.
    const bool expanded = node->isExpanded();
    node->parent()->takeChild(node->parent()->indexOfChild(node));
    target->addChild(node);
    node->setExpanded(expanded);
}

void TSectionForm::onQuestionInserted(int index)
{
    // Indexes are shifted first so that the new node's index is not shifted along with the
    // existing ones.
    shiftQuestionData(index, 1);
    addQuestionNode(index);
}

void TSectionForm::onQuestionRemoved(int index)
{
    // The node is removed first, then every later index drops by one to close the gap.
    if (QTreeWidgetItem *node = QuestionNode(index))
        deleteNode(node);
    shiftQuestionData(index + 1, -1);
}

void TSectionForm::onQuestionsSwapped(int a, int b)
{
    // Each node keeps showing the same question: the two nodes change places
    // and indexes, so a selected node moves with its question.
    QTreeWidgetItem *first = QuestionNode(a);
    QTreeWidgetItem *second = QuestionNode(b);
    if (first && second && first->parent() == second->parent()) {
        QTreeWidgetItem *parent = first->parent();
        first->setData(0, SectionTree::QuestionRole, b);
        second->setData(0, SectionTree::QuestionRole, a);
        const int p = qMin(parent->indexOfChild(first), parent->indexOfChild(second));
        const int q = qMax(parent->indexOfChild(first), parent->indexOfChild(second));
        // For p = 0 and q = 3, the first move puts old child 3 at 0 and shifts the others up one.
        // The old child 0 then sits at 1 and goes to 3, so only the two nodes have changed places.
        moveChild(parent, q, p);
        moveChild(parent, p + 1, q);
        return;
    }
    // When the two questions sit in different subsections, the nodes stay put with their indexes.
    // Each is re-captioned with the text now stored at its index.
    onQuestionChanged(a);
    onQuestionChanged(b);
}

void TSectionForm::onQuestionMoved(int index)
{
    // A moved question's node is rebuilt at the place the document now reports.
    if (QTreeWidgetItem *node = QuestionNode(index))
        deleteNode(node);
    addQuestionNode(index);
}

void TSectionForm::onQuestionChanged(int index)
{
    if (index >= 0 && index < Document->QuestionCount())
        setCaption(QuestionNode(index), QuestionCaption(Document->Questions()[size_t(index)].Question));
}

QString TSectionForm::OutlineText() const
{
    QStringList lines;
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *node, int level) {
        // One tab per level below the top. The root, a section and a question give "Name",
        // "\tSection" and "\t\t\tQuestion", with lines joined by CRLF.
        lines.append(QString(level, QLatin1Char('\t')) + node->text(0));
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), level + 1);
    };
    for (int i = 0; i < SectionTreeView->topLevelItemCount(); ++i)
        walk(SectionTreeView->topLevelItem(i), 0);
    return lines.join(QStringLiteral("\r\n"));
}

QuestionnaireOutline TSectionForm::Outline() const
{
    QuestionnaireOutline outline;
    for (int s = 0; s < RootNode->childCount(); ++s) {
        QTreeWidgetItem *section = RootNode->child(s);
        SSection entry;
        // Names are taken from the tree's captions, not from the document's own section names.
        entry.Name = section->text(0);
        for (int b = 0; b < section->childCount(); ++b) {
            QTreeWidgetItem *sub = section->child(b);
            SSubsection subsection;
            subsection.Name = sub->text(0);
            for (int q = 0; q < sub->childCount(); ++q)
                subsection.Questions.push_back(sub->child(q)->data(0, SectionTree::QuestionRole).toInt());
            entry.Subsections.push_back(subsection);
        }
        outline.push_back(entry);
    }
    return outline;
}

bool TSectionForm::IsModified() const
{
    return Document->IsModified();
}

void TSectionForm::deleteNode(QTreeWidgetItem *node)
{
    // Nodes kept for a drag must not outlive the node or its subtree.
    for (QTreeWidgetItem *p = DragNode; p; p = p->parent()) {
        if (p == node) {
            DragNode = nullptr;
            break;
        }
    }
    for (QTreeWidgetItem *p = DragOverNode; p; p = p->parent()) {
        if (p == node) {
            DragOverNode = nullptr;
            break;
        }
    }
    if (m_editingNode == node)
        m_editingNode = nullptr;
    delete node;
}

// ---- saving and closing ---------------------------------------------------------

QString TSectionForm::saveQuestionText() const
{
    return QStringLiteral("Changes have been made to the questionnaire '") + Document->Name()
        + QStringLiteral("'\nWould you like to save these changes?");
}

void TSectionForm::Save()
{
    SaveQuestionnaire();
}

bool TSectionForm::SaveQuestionnaire()
{
    // There is nothing whole to save while a load runs or after one failed. Saving then could
    // overwrite the stored questionnaire with a partial one.
    if (m_loading || m_loadFailed)
        return false;
    if (!QuestionnaireName::IsValid(Document->Name())) {
        MessageBox(this, QStringLiteral("The questionnaire cannot be saved under the name '") + Document->Name()
                       + QStringLiteral("'. Please rename it."),
                   QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
        return false;
    }
    QuestionnaireSaver::Folders folders;
    // Without settings, both folders stay empty.
    if (m_context.Settings) {
        folders.QuestionDirectory = m_context.Settings->QuestionDirectory;
        folders.ProjectDirectory = m_context.Settings->ProjectDirectory;
    }
    try {
        QuestionnaireSaver::Save(*m_context.QuestionDB, folders, *Document, *m_context.List, m_context.Log);
    } catch (...) {
        CommandBoundary::ShowCurrentException(this);
        return false;
    }
    // If the saved name is not in the list, Find gives a negative value and EntryIndex becomes 0.
    EntryIndex = qMax(0, m_context.List->Find(Document->Name()));
    // Saved under another name, the entry it came from was not written:
    // it keeps what its rows hold.
    if (m_hasStoredEntry && m_storedName != Document->Name())
        restoreStoredEntry();
    // The entry under the current name becomes the one that a later discard or rename restores.
    rememberStoredEntry();
    if (m_context.AddRecentQuestionnaire)
        m_context.AddRecentQuestionnaire(Document->Name());
    return true;
}

void TSectionForm::SaveAs()
{
    if (m_loading || m_loadFailed)
        return;
    // The dialog is created once and reused for every later Save As of this window.
    if (!NewQuestionnaireForm)
        NewQuestionnaireForm = new TNewQuestionnaireForm(m_context.List, m_context.Settings, this);
    TNewQuestionnaireForm &form = *NewQuestionnaireForm;
    form.setWindowTitle(QStringLiteral("Save As Questionnaire"));
    form.Template->setText(Document->ReportTemplate());
    form.FormActivate();
    // Cancelling, or entries the dialog rejects, leave the document untouched.
    if (DialogRunner::Exec(form) != QDialog::Accepted || !form.CheckEntries())
        return;
    // The new header is applied before saving. If the save then fails, the document keeps the new
    // name, standard and template.
    Document->SetHeader(form.Name->text(), form.Standard->text(), form.Template->text());
    SaveQuestionnaire();
}

void TSectionForm::InsertMergeField(int index)
{
    // The command comes to the active window, but the question editor that
    // is open may be another window's (one opened from its search window):
    // the field goes into the editor the user is working in, or nowhere.
    TQuestionnaireForm *editor = QuestionEditor && QuestionEditor->isVisible() ? QuestionEditor
                                                                              : TQuestionnaireForm::OpenEditor();
    if (editor)
        editor->InsertField(index);
}

bool TSectionForm::AskToClose()
{
    // While a load runs the window cannot close, and no prompt is shown.
    if (m_loading)
        return false;
    if (m_loadFailed)
        return true;
    // Cancel keeps the changes: the next close asks again.
    if (!IsModified()) {
        writeLog(QStringLiteral("FormCloseQuery()"), fileNamePart(FileName), 186);
        return true;
    }
    const PromptService::Result answer =
        MessageBox(this, saveQuestionText(), SaveQuestionCaption, PromptService::YesNoCancel, PromptService::Question);
    if (answer == PromptService::IdYes) {
        // A failed or refused save keeps the window open.
        if (!SaveQuestionnaire())
            return false;
        writeLog(QStringLiteral("FormCloseQuery()"), fileNamePart(FileName) + QStringLiteral(" {SaveQueryClose}"), 177);
        return true;
    }
    // Cancel, or any answer other than Yes or No, keeps the window open.
    if (answer != PromptService::IdNo)
        return false;
    // The changes are discarded: the list shows the stored properties again,
    // and so does the database when the list is written back.
    restoreStoredEntry();
    return true;
}

void TSectionForm::closeEvent(QCloseEvent *event)
{
    // The loader works on this window's tree and header until it is done.
    if (m_loading) {
        // Ignoring the event keeps the window open until the load has finished.
        event->ignore();
        return;
    }
    QuestionnaireChild::closeEvent(event);
    // The base class may refuse the close. The menu is then left in place.
    if (!event->isAccepted())
        return;
    writeLog(QStringLiteral("FormClose()"), QStringLiteral("FormClose"), 246);
    updateMenuMerge(nullptr);
}

void TSectionForm::showEvent(QShowEvent *event)
{
    QuestionnaireChild::showEvent(event);
    // A frame restored from minimised becomes active before this window
    // shows again: the Edit menu is decided once more now it is seen.
    if (!m_shown)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
        updateMenuMerge(sub->mdiArea()->activeSubWindow());
}

void TSectionForm::updateMenuMerge(QMdiSubWindow *active)
{
    auto *mainWindow = qobject_cast<QMainWindow *>(m_context.MainWindow);
    if (!mainWindow)
        return;
    QMenuBar *bar = mainWindow->menuBar();
    // The menu is this window's only when its subwindow is the active one and this window is
    // visible. A minimised or hidden window does not count.
    const bool mine = active && active->widget() == this && isVisible();
    if (mine) {
        // One Edit menu in the bar, the active window's: another window's
        // left there would act on the wrong questionnaire.
        for (QAction *item : bar->actions()) {
            QMenu *menu = item->menu();
            if (!menu || menu == EditMenu || menu->objectName() != EditMenu->objectName())
                continue;
            bar->removeAction(item);
            if (auto *other = qobject_cast<TSectionForm *>(menu->parent()))
                other->m_editMenuMerged = false;
        }
    }
    if (mine && !m_editMenuMerged) {
        const QList<QAction *> menus = bar->actions();
        // The menu goes in just before the bar's second entry, that is after the first menu. With
        // one or no menus it is appended.
        bar->insertMenu(menus.size() > 1 ? menus.at(1) : nullptr, EditMenu);
        m_editMenuMerged = true;
    } else if (!mine && m_editMenuMerged) {
        bar->removeAction(EditMenu->menuAction());
        m_editMenuMerged = false;
    }
}
