// The questionnaire window: construction, loading, the tree model and its
// helpers, saving and closing. The tree commands are in TSectionFormEdit.cpp.
#include "TSectionForm.h"

#include "SectionTree.h"
#include "TFindForm.h"
#include "TNewQuestionnaireForm.h"
#include "TQuestionnaireForm.h"
#include "platform/AppLog.h"
#include "core/ProgramSettings.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/DialogRunner.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireName.h"
#include "questionnaires/QuestionnaireSaver.h"
#include "questionnaires/TTemplateThread.h"

#include <QStyle>
#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QCoreApplication>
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
constexpr int CaptionLimit = 280;

QString fileNamePart(const QString &path)
{
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(slash + 1);
}
} // namespace

const QString TSectionForm::SaveQuestionCaption = QStringLiteral("Save?");

TSectionForm::TSectionForm(const QuestionnaireWindowContext &context, int NumberOfQuestions, const QString &Standard,
                           const QString &ReportTemplate, bool FromDatabase, int EntryIndexArg, const QString &Name,
                           QWidget *parent)
    : QuestionnaireChild(parent), m_context(context), m_fromDatabase(FromDatabase)
{
    setObjectName(QStringLiteral("TSectionForm"));
    EntryIndex = EntryIndexArg;

    SectionTreeView = new SectionTree(this, this);
    SectionTreeView->setObjectName(QStringLiteral("SectionTree"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(22, 22));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(SectionTreeView, 1);
    layout->addWidget(ProgressBar);
    layout->addWidget(StatusBar1);
    buildActions();

    RootNode = new QTreeWidgetItem(SectionTreeView, {QStringLiteral("Loading...")});
    RootNode->setFlags(RootNode->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    RootNode->setData(0, SectionTree::QuestionRole, 0);
    SectionTree::SetImageIndex(RootNode, 0);
    SectionTreeView->setEnabled(false);

    CommandBoundary::Connect(SectionTreeView, &QTreeWidget::currentItemChanged, this, [this] { SectionTreeClick(); });
    CommandBoundary::Connect(SectionTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (QTreeWidgetItem *item = SectionTreeView->itemAt(at))
            SectionTreeView->setCurrentItem(item);
        PopupEditMenu->popup(SectionTreeView->viewport()->mapToGlobal(at));
    });
    // A label edit ends here whether it was accepted or abandoned.
    CommandBoundary::Connect(SectionTreeView->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (m_editingNode)
            SectionTreeEdited(m_editingNode, m_editingNode->text(0));
    });

    m_loader = std::make_unique<TTemplateThread>(*m_context.QuestionDB);
    m_loader->SetControls(this);
    m_loader->SetTemplateHeader(&TemplateHeader);
    if (FromDatabase) {
        writeLog(QStringLiteral("TSectionForm()"), fileNamePart(Name) + QStringLiteral(" {ThreadCreate}"), 70);
        writeLog(QStringLiteral("TSectionForm()"), Name, 74);
        TemplateHeader.Name = Name;
        // The list entry of this name; the index given may be stale after a re-sort.
        const int entry = m_context.List ? m_context.List->Find(Name) : -1;
        if (entry >= 0) {
            const SQList &e = m_context.List->QuestionnaireEntries[size_t(entry)];
            TemplateHeader.Standard = e.Standard;
            TemplateHeader.ReportTemplate = e.ReportTemplate;
            EntryIndex = entry;
        }
        setWindowTitle(Name);
        m_loader->SetOwnerWindow(this);
    } else {
        writeLog(QStringLiteral("TSectionForm()"), QStringLiteral("{NewSectionTree}"), 87);
        setCaption(RootNode, Name);
        setWindowTitle(Name);
        SectionTreeView->setEnabled(true);
        ProgressBar->hide();
        TemplateHeader.Name = Name;
        TemplateHeader.Standard = Standard;
        TemplateHeader.ReportTemplate = ReportTemplate;
        TemplateHeader.NumberOfQuestions = NumberOfQuestions;
    }
    resize(420, 480);
}

TSectionForm::~TSectionForm()
{
    updateMenuMerge(nullptr);
}

void TSectionForm::buildActions()
{
    auto action = [this](const char *name, const char *caption, const char *hint, QStyle::StandardPixmap icon,
                         void (TSectionForm::*handler)()) {
        auto *a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (*hint) {
            a->setToolTip(QString::fromLatin1(hint));
            a->setStatusTip(QString::fromLatin1(hint));
        }
        if (icon != QStyle::SP_CustomBase)
            a->setIcon(style()->standardIcon(icon));
        CommandBoundary::Connect(a, &QAction::triggered, this, handler);
        return a;
    };
    constexpr QStyle::StandardPixmap none = QStyle::SP_CustomBase;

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

    GeneralMenuItem = action("GeneralMenuItem", "General", "", none, &TSectionForm::GeneralMenuItemClick);
    AddSectionMenuItem = action("AddSectionMenuItem", "Add Section", "", none, &TSectionForm::NewSectionClick);
    AddSubsectionMenuItem = action("AddSubsectionMenuItem", "Add Subsection", "", none, &TSectionForm::SubSectionClick);
    AddQuestionMenuItem = action("AddQuestionMenuItem", "Add Question", "", none, &TSectionForm::NewQuestionClick);
    RenameMenuItem = action("RenameMenuItem", "&Rename", "", none, &TSectionForm::RenameMenuItemClick);
    DeleteMenuItem = action("DeleteMenuItem", "&Delete", "", none, &TSectionForm::DeleteMenuItemClick);
    Find1 = action("Find1", "Find", "", none, &TSectionForm::Find1Click);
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
    PopupEditMenu = new QMenu(this);
    PopupEditMenu->setObjectName(QStringLiteral("PopupEditMenu"));
    PopupEditMenu->addAction(GeneralPopup);
    PopupEditMenu->addSeparator();
    PopupEditMenu->addActions({AddSectionPopup, AddSubsectionPopup, AddQuestionPopup});
    PopupEditMenu->addSeparator();
    PopupEditMenu->addActions({CopyQuestion, PasteQuestion, RenamePopup, Delete1});

    // Work supplied by other parts of the program: unavailable until installed.
    const QuestionnaireWindowHooks &hooks = m_context.Hooks;
    RefreshKeywordByn->setEnabled(bool(hooks.ReadReportKeywords));
    CheckKeywordBtn->setEnabled(bool(hooks.CheckKeywords));
    OpenReportBtn->setEnabled(bool(hooks.OpenReportTemplate));
    BlankFormBtn->setEnabled(bool(hooks.BlankForm));
    Find1->setEnabled(bool(hooks.OpenFind));
}

void TSectionForm::writeLog(const QString &label, const QString &text, int line) const
{
    if (m_context.Log)
        m_context.Log->WriteLogLine(TraceSource, label, text, line);
}

void TSectionForm::setCaption(QTreeWidgetItem *node, const QString &caption)
{
    if (!node || node->text(0) == caption)
        return;
    m_settingCaption = true;
    node->setText(0, caption);
    m_settingCaption = false;
}

QString TSectionForm::QuestionCaption(const QString &text)
{
    QString caption = text;
    if (caption.size() == CaptionLimit)
        caption += QStringLiteral("...");
    caption.replace(QLatin1Char('\r'), QLatin1Char(' '));
    caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return caption;
}

bool TSectionForm::FormShow()
{
    if (m_shown)
        return true;
    m_shown = true;
    writeLog(QStringLiteral("FormShow()"), fileNamePart(FileName), 129);

    QuestionEditor = new TQuestionnaireForm(this, 0, &TemplateHeader);
    QuestionEditor->SendCommand = m_context.SendCommand;

    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (QMdiArea *area = sub->mdiArea()) {
            const QRect frame = area->viewport()->rect();
            sub->setGeometry(10, 10, qMax(300, int(frame.width() * 0.4)), qMax(300, frame.height() - 20));
            CommandBoundary::Connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) { updateMenuMerge(w); });
            updateMenuMerge(area->activeSubWindow());
        }
    }

    if (m_fromDatabase) {
        m_loading = true;
        try {
            m_loader->ReadHeader(TemplateHeader.Name);
            m_loader->LoadQuestionnaire();
        } catch (...) {
            m_loading = false;
            CommandBoundary::ShowCurrentException(this);
            ProgressBar->hide();
            // What was read stays out of the window: it must not be saved over the stored questionnaire.
            TemplateHeader.Questions.clear();
            TemplateHeader.ReportTexts.ClearReportTexts();
            m_loadFailed = true;
            return false;
        }
        m_loading = false;
    }

    ReadReportKeywords();
    OnThreadCreateTree();
    LabelEditing = false;
    QuestionEditor->OwnerWindow = this;
    PasteQuestion->setEnabled(false);
    SectionTreeClick();
    return true;
}

void TSectionForm::OnThreadCreateTree()
{
    writeLog(QStringLiteral("OnThreadCreateTree()"), QStringLiteral("ThreadTerminated"), 879);
    RebuildSectionLists();
    setWindowTitle(TemplateHeader.Name);
    TreeSnapshot = OutlineText();
}

bool TSectionForm::ReadReportKeywords(bool reportMissing)
{
    if (!m_context.Hooks.ReadReportKeywords || !QuestionEditor)
        return false;
    const QString style = m_context.Settings ? m_context.Settings->SectionHeaderName : QString();
    QStringList keywords = QuestionEditor->Keywords();
    const bool complete = m_context.Hooks.ReadReportKeywords(TemplateHeader.ReportTemplate, style, &keywords,
                                                             reportMissing);
    // Headings read before a failure are offered all the same.
    QuestionEditor->SetKeywords(keywords);
    return complete;
}

// ---- loader ----------------------------------------------------------------

void TSectionForm::OnLoadSection(void *&node, const QString &name)
{
    if (!node)
        node = AddUniqueChild(RootNode, name);
    else
        AddUniqueChild(static_cast<QTreeWidgetItem *>(node), name);
}

void TSectionForm::OnLoadQuestion(int index, qint32)
{
    if (index < 0 || size_t(index) >= TemplateHeader.Questions.size())
        return;
    const qint32 position = TemplateHeader.Questions[size_t(index)].QuestionSection;
    placeQuestion(index, SectionIndexOf(position), SubsectionIndexOf(position));
}

void TSectionForm::SetProgressMaximum(int maximum)
{
    ProgressBar->setRange(0, qMax(0, maximum));
}

void TSectionForm::SetProgressPosition(int position)
{
    ProgressBar->setValue(position);
}

void TSectionForm::StepProgress()
{
    if (ProgressBar->value() < ProgressBar->maximum())
        ProgressBar->setValue(ProgressBar->value() + 1);
}

void TSectionForm::ProcessPendingEvents()
{
    // Painting goes on; the user's input waits until the load is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSectionForm::SetStatusText(const QString &text)
{
    StatusBar1->showMessage(text);
}

void TSectionForm::SetRootCaption(const QString &caption)
{
    setCaption(RootNode, caption);
}

void TSectionForm::LoadFinished()
{
    ProgressBar->hide();
    SectionTreeView->setEnabled(true);
    SectionTreeView->expandAll();
    SectionTreeView->setCurrentItem(RootNode);
}

// ---- tree model ------------------------------------------------------------

QTreeWidgetItem *TSectionForm::AddUniqueChild(QTreeWidgetItem *parent, const QString &name)
{
    auto taken = [parent](const QString &candidate) {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == candidate)
                return true;
        }
        return false;
    };
    QString unique = name;
    for (int n = 1; taken(unique); ++n)
        unique = name + QStringLiteral(" (%1)").arg(n);
    auto *node = new QTreeWidgetItem(parent, {unique});
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    node->setData(0, SectionTree::QuestionRole, 0);
    SectionTree::SetImageIndex(node, SectionTree::Level(node) == 1 ? 9 : 8);
    return node;
}

QTreeWidgetItem *TSectionForm::AddQuestionNode(int index, int section, int subsection)
{
    if (section < 0 || subsection < 0)
        return nullptr;
    // A position that does not exist falls back to the last existing one below it.
    while (section >= RootNode->childCount()) {
        if (--section < 0)
            return nullptr;
    }
    QTreeWidgetItem *sectionNode = RootNode->child(section);
    while (subsection >= sectionNode->childCount()) {
        if (--subsection < 0)
            return nullptr;
    }
    QTreeWidgetItem *subsectionNode = sectionNode->child(subsection);

    const QString text = index >= 0 && size_t(index) < TemplateHeader.Questions.size()
        ? TemplateHeader.Questions[size_t(index)].Question : QStringLiteral("New Question");
    // After the last node whose index is not greater, so the subsection stays in index order.
    int position = 0;
    for (int i = 0; i < subsectionNode->childCount(); ++i) {
        if (subsectionNode->child(i)->data(0, SectionTree::QuestionRole).toInt() <= index)
            position = i + 1;
    }
    auto *node = new QTreeWidgetItem({QuestionCaption(text)});
    node->setFlags((node->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled) & ~Qt::ItemIsEditable);
    node->setData(0, SectionTree::QuestionRole, index);
    SectionTree::SetImageIndex(node, 10);
    subsectionNode->insertChild(position, node);
    return node;
}

QTreeWidgetItem *TSectionForm::holderSubsection()
{
    for (int s = 0; s < RootNode->childCount(); ++s) {
        if (RootNode->child(s)->childCount() > 0)
            return RootNode->child(s)->child(0);
    }
    QTreeWidgetItem *section = RootNode->childCount() > 0 ? RootNode->child(RootNode->childCount() - 1)
                                                          : AddUniqueChild(RootNode, QStringLiteral("New Section"));
    QTreeWidgetItem *subsection = AddUniqueChild(section, QStringLiteral("New Subsection"));
    RootNode->setExpanded(true);
    section->setExpanded(true);
    return subsection;
}

QTreeWidgetItem *TSectionForm::placeQuestion(int index, int section, int subsection)
{
    QTreeWidgetItem *node = AddQuestionNode(index, section, subsection);
    if (!node) {
        // A question is never left without a node: it would not be saved.
        QTreeWidgetItem *holder = holderSubsection();
        node = AddQuestionNode(index, sectionIndex(holder), siblingIndex(holder));
    }
    syncQuestionSection(node);
    return node;
}

void TSectionForm::syncQuestionSection(QTreeWidgetItem *node)
{
    if (SectionTree::Level(node) != 3)
        return;
    const int index = node->data(0, SectionTree::QuestionRole).toInt();
    if (index >= 0 && size_t(index) < TemplateHeader.Questions.size())
        TemplateHeader.Questions[size_t(index)].QuestionSection =
            PackQuestionSection(sectionIndex(node->parent()), siblingIndex(node->parent()));
}

int TSectionForm::sectionIndex(const QTreeWidgetItem *node) const
{
    // The section a section or subsection node belongs to.
    while (node && SectionTree::Level(node) > 1)
        node = node->parent();
    return node && node->parent() ? node->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(node)) : -1;
}

int TSectionForm::siblingIndex(const QTreeWidgetItem *node) const
{
    return node && node->parent() ? node->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(node)) : -1;
}

void TSectionForm::RenumberQuestions(QTreeWidgetItem *node)
{
    const int level = SectionTree::Level(node);
    if (level == 1) {
        for (int i = 0; i < node->childCount(); ++i)
            RenumberQuestions(node->child(i));
    } else if (level == 2) {
        for (int i = 0; i < node->childCount(); ++i)
            syncQuestionSection(node->child(i));
    }
}

void TSectionForm::RebuildSectionLists()
{
    RootNode = SectionTreeView->topLevelItem(0);
    if (!QuestionEditor)
        return;
    QuestionEditor->SectionNames.clear();
    QuestionEditor->SubsectionNames.clear();
    for (int s = 0; s < RootNode->childCount(); ++s) {
        QTreeWidgetItem *section = RootNode->child(s);
        QuestionEditor->SectionNames.append(section->text(0));
        QStringList names;
        for (int i = 0; i < section->childCount(); ++i)
            names.append(section->child(i)->text(0));
        QuestionEditor->SubsectionNames.push_back(names);
    }
}

QTreeWidgetItem *TSectionForm::QuestionNode(int index) const
{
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

QString TSectionForm::OutlineText() const
{
    QStringList lines;
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *node, int level) {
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

bool TSectionForm::IsModified(bool update)
{
    const QString outline = OutlineText();
    const bool modified = !TreeSnapshot || outline != *TreeSnapshot || (QuestionEditor && QuestionEditor->QuestionChanged)
        || TemplateHeader.ReportTexts.TextsChanged || m_headerChanged;
    if (update)
        TreeSnapshot = outline;
    return modified;
}

// ---- messages from the question editor --------------------------------------

void TSectionForm::OnQuestionText(int questionIndex, const QString &text)
{
    setCaption(QuestionNode(questionIndex), QuestionCaption(text));
}

void TSectionForm::OnQuestionInserted(int questionIndex)
{
    shiftQuestionData(questionIndex, 1);
    for (TFindForm *form : findChildren<TFindForm *>(Qt::FindDirectChildrenOnly))
        form->QuestionInserted(questionIndex);
    m_headerChanged = true;
    QTreeWidgetItem *node = placeQuestion(questionIndex, 0, 0);
    if (node && node->parent())
        node->parent()->setExpanded(true);
}

void TSectionForm::OnQuestionDeleted(int questionIndex)
{
    if (QTreeWidgetItem *node = QuestionNode(questionIndex))
        deleteNode(node);
    shiftQuestionData(questionIndex + 1, -1);
    questionRemoved(questionIndex);
    m_headerChanged = true;
}

void TSectionForm::questionRemoved(int questionIndex)
{
    for (TFindForm *form : findChildren<TFindForm *>(Qt::FindDirectChildrenOnly))
        form->QuestionDeleted(questionIndex);
}

void TSectionForm::questionsSwapped(int a, int b)
{
    for (TFindForm *form : findChildren<TFindForm *>(Qt::FindDirectChildrenOnly))
        form->QuestionsSwapped(a, b);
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
    return QStringLiteral("Changes have been made to the questionnaire '") + TemplateHeader.Name
        + QStringLiteral("'\nWould you like to save these changes?");
}

void TSectionForm::Save()
{
    SaveQuestionnaire();
}

bool TSectionForm::SaveQuestionnaire()
{
    if (m_loading || m_loadFailed)
        return false;
    if (!QuestionnaireName::IsValid(TemplateHeader.Name)) {
        MessageBox(this, QStringLiteral("The questionnaire cannot be saved under the name '") + TemplateHeader.Name
                       + QStringLiteral("'. Please rename it."),
                   QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
        return false;
    }
    RebuildSectionLists();
    QuestionnaireSaver::Folders folders;
    if (m_context.Settings) {
        folders.QuestionDirectory = m_context.Settings->QuestionDirectory;
        folders.ProjectDirectory = m_context.Settings->ProjectDirectory;
    }
    const QuestionnaireOutline outline = Outline();
    try {
        QuestionnaireSaver::Save(*m_context.QuestionDB, folders, TemplateHeader, outline, *m_context.List, m_context.Log);
    } catch (...) {
        CommandBoundary::ShowCurrentException(this);
        return false;
    }
    TreeSnapshot = OutlineText();
    EntryIndex = qMax(0, m_context.List->Find(TemplateHeader.Name));
    if (m_context.AddRecentQuestionnaire)
        m_context.AddRecentQuestionnaire(TemplateHeader.Name);
    if (QuestionEditor)
        QuestionEditor->QuestionChanged = false;
    TemplateHeader.ReportTexts.TextsChanged = false;
    m_headerChanged = false;
    return true;
}

void TSectionForm::SaveAs()
{
    if (m_loading || m_loadFailed)
        return;
    if (!NewQuestionnaireForm)
        NewQuestionnaireForm = new TNewQuestionnaireForm(m_context.List, m_context.Settings, this);
    TNewQuestionnaireForm &form = *NewQuestionnaireForm;
    form.setWindowTitle(QStringLiteral("Save As Questionnaire"));
    form.Template->setText(TemplateHeader.ReportTemplate);
    form.FormActivate();
    if (DialogRunner::Exec(form) != QDialog::Accepted || !form.CheckEntries())
        return;
    TemplateHeader.Standard = form.Standard->text();
    TemplateHeader.Name = form.Name->text();
    TemplateHeader.ReportTemplate = form.Template->text();
    setWindowTitle(TemplateHeader.Name);
    setCaption(RootNode, TemplateHeader.Name);
    m_headerChanged = true;
    SaveQuestionnaire();
}

void TSectionForm::InsertMergeField(int index)
{
    if (QuestionEditor)
        QuestionEditor->InsertField(index);
}

bool TSectionForm::AskToClose()
{
    if (m_loading)
        return false;
    if (m_loadFailed)
        return true;
    // The snapshot is not renewed here: after Cancel the next close asks again.
    if (!IsModified(false)) {
        writeLog(QStringLiteral("FormCloseQuery()"), fileNamePart(FileName), 186);
        return true;
    }
    const PromptService::Result answer =
        MessageBox(this, saveQuestionText(), SaveQuestionCaption, PromptService::YesNoCancel, PromptService::Question);
    if (answer == PromptService::IdYes) {
        if (!SaveQuestionnaire())
            return false;
        writeLog(QStringLiteral("FormCloseQuery()"), fileNamePart(FileName) + QStringLiteral(" {SaveQueryClose}"), 177);
        return true;
    }
    return answer == PromptService::IdNo;
}

void TSectionForm::closeEvent(QCloseEvent *event)
{
    // The loader works on this window's tree and header until it is done.
    if (m_loading) {
        event->ignore();
        return;
    }
    QuestionnaireChild::closeEvent(event);
    if (!event->isAccepted())
        return;
    TreeSnapshot.reset();
    writeLog(QStringLiteral("FormClose()"), QStringLiteral("FormClose"), 246);
    if (QuestionEditor)
        QuestionEditor->SubsectionNames.clear();
    updateMenuMerge(nullptr);
}

void TSectionForm::updateMenuMerge(QMdiSubWindow *active)
{
    auto *mainWindow = qobject_cast<QMainWindow *>(m_context.MainWindow);
    if (!mainWindow)
        return;
    QMenuBar *bar = mainWindow->menuBar();
    const bool mine = active && active->widget() == this && isVisible();
    if (mine && !m_editMenuMerged) {
        const QList<QAction *> menus = bar->actions();
        bar->insertMenu(menus.size() > 1 ? menus.at(1) : nullptr, EditMenu);
        m_editMenuMerged = true;
    } else if (!mine && m_editMenuMerged) {
        bar->removeAction(EditMenu->menuAction());
        m_editMenuMerged = false;
    }
}
