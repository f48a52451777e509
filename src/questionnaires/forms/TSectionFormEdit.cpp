// The questionnaire window's tree commands: add, move, rename, drag and drop,
// delete, copy and paste, properties, the question editor and the commands
// supplied by other parts (find, keywords, blank form).
#include "TSectionForm.h"

#include "SectionTree.h"
#include "TQuestionGeneralForm.h"
#include "TQuestionnaireForm.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogRunner.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireName.h"

#include <QLineEdit>

namespace {
int dataOf(const QTreeWidgetItem *node)
{
    return node->data(0, SectionTree::QuestionRole).toInt();
}

// Moves child `from` of parent to position `to`, keeping the subtree's expanded nodes expanded.
void moveChild(QTreeWidgetItem *parent, int from, int to)
{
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
    parent->insertChild(to, node);
    for (QTreeWidgetItem *e : std::as_const(expanded))
        e->setExpanded(true);
}
} // namespace

void TSectionForm::SectionTreeClick()
{
    QTreeWidgetItem *node = SectionTreeView->currentItem();
    if (!node)
        return;
    bool addSubsection = false;
    bool addQuestion = false;
    switch (SectionTree::Level(node)) {
    case 0:
        break;
    case 1:
        addSubsection = true;
        break;
    case 2:
        addQuestion = true;
        break;
    case 3:
        break;
    default:
        return;
    }
    for (QAction *a : {SubSection, AddSubsectionMenuItem, AddSubsectionPopup})
        a->setEnabled(addSubsection);
    for (QAction *a : {NewQuestion, AddQuestionMenuItem, AddQuestionPopup})
        a->setEnabled(addQuestion);
}

void TSectionForm::showEditor(int index, bool setEditorCaption)
{
    if (!QuestionEditor || index < 0 || size_t(index) >= TemplateHeader.Questions.size())
        return;
    if (setEditorCaption)
        QuestionEditor->setWindowTitle(FileName.isEmpty() ? TemplateHeader.Name : FileName);
    QuestionEditor->GoToQuestion(-1, index);
    DialogRunner::Exec(*QuestionEditor);
}

void TSectionForm::OpenQuestion(int index)
{
    showEditor(index, false);
}

// ---- adding ------------------------------------------------------------------

void TSectionForm::NewSectionClick()
{
    QTreeWidgetItem *node = AddUniqueChild(RootNode, QStringLiteral("New Section"));
    RootNode->setExpanded(true);
    SectionTreeView->setCurrentItem(node);
    SectionTreeView->editItem(node);
    RebuildSectionLists();
}

void TSectionForm::SubSectionClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    if (SectionTree::Level(selected) == 1) {
        QTreeWidgetItem *node = AddUniqueChild(selected, QStringLiteral("New Subsection"));
        selected->setExpanded(true);
        SectionTreeView->setCurrentItem(node);
        SectionTreeView->editItem(node);
    }
    RebuildSectionLists();
}

void TSectionForm::NewQuestionClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    if (SectionTree::Level(selected) != 2)
        return;
    std::vector<tagRQuestion> &questions = TemplateHeader.Questions;
    TemplateHeader.ReportTexts.Resize(qMax(TemplateHeader.ReportTexts.Count(), int(questions.size())));
    questions.push_back(tagRQuestion::NewQuestion());
    TemplateHeader.ReportTexts.AddReportTexts();
    const int n = int(questions.size()) - 1;
    const int section = sectionIndex(selected);
    const int subsection = siblingIndex(selected);
    questions[size_t(n)].QuestionSection = PackQuestionSection(section, subsection);
    m_headerChanged = true;
    QTreeWidgetItem *node = AddQuestionNode(n, section, subsection);
    selected->setExpanded(true);
    SectionTreeView->setCurrentItem(node);
    showEditor(n, true);
}

// ---- moving ------------------------------------------------------------------

void TSectionForm::MoveUpClick()
{
    swapWithSibling(-1);
}

void TSectionForm::MoveDownClick()
{
    swapWithSibling(+1);
}

void TSectionForm::swapWithSibling(int step)
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    if (!selected || !selected->parent())
        return;
    QTreeWidgetItem *parent = selected->parent();
    const int position = parent->indexOfChild(selected);
    const int otherPosition = position + step;
    if (position < 0 || otherPosition < 0 || otherPosition >= parent->childCount())
        return;
    QTreeWidgetItem *other = parent->child(otherPosition);
    const int level = SectionTree::Level(selected);
    if (level == 3) {
        const int j = dataOf(selected);
        const int i = dataOf(other);
        auto &questions = TemplateHeader.Questions;
        if (i >= 0 && j >= 0 && size_t(i) < questions.size() && size_t(j) < questions.size()) {
            std::swap(questions[size_t(i)], questions[size_t(j)]);
            TemplateHeader.ReportTexts.Resize(qMax(TemplateHeader.ReportTexts.Count(), int(questions.size())));
            TemplateHeader.ReportTexts.SwapReportTexts(i, j);
            questionsSwapped(i, j);
        }
        selected->setData(0, SectionTree::QuestionRole, i);
        other->setData(0, SectionTree::QuestionRole, j);
    }
    // The lower of the two moves up, whichever way the selection goes.
    moveChild(parent, qMax(position, otherPosition), qMin(position, otherPosition));
    SectionTreeView->setCurrentItem(selected);
    m_headerChanged = true;
    if (level == 1 || level == 2) {
        RenumberQuestions(selected);
        RenumberQuestions(other);
        RebuildSectionLists();
    }
}

// ---- renaming ----------------------------------------------------------------

bool TSectionForm::SectionTreeEditing(QTreeWidgetItem *node)
{
    const int level = SectionTree::Level(node);
    const bool allowed = level >= 0 && level <= 2;
    LabelEditing = allowed;
    if (allowed) {
        m_editingNode = node;
        m_editOldCaption = node->text(0);
    }
    return allowed;
}

bool TSectionForm::nameTakenByOther(const QString &name) const
{
    return name != TemplateHeader.Name && m_context.List && m_context.List->Find(name) >= 0;
}

void TSectionForm::SectionTreeEdited(QTreeWidgetItem *node, const QString &text)
{
    m_editingNode = nullptr;
    LabelEditing = false;
    if (!node)
        return;
    QString name = text;
    const int level = SectionTree::Level(node);
    if (level == 1 || level == 2) {
        bool taken = false;
        for (int i = 0; i < node->parent()->childCount(); ++i) {
            QTreeWidgetItem *sibling = node->parent()->child(i);
            if (sibling != node && sibling->text(0) == name)
                taken = true;
        }
        if (taken) {
            MessageBox(this,
                       QStringLiteral("Error renaming ") + (level == 1 ? QStringLiteral("section") : QStringLiteral("subsection"))
                           + QStringLiteral(" '") + m_editOldCaption + QStringLiteral("' to '") + name
                           + QStringLiteral("': a section with that name already exists, please choose another name."),
                       QStringLiteral("Error renaming section"), PromptService::Ok, PromptService::Error);
            name = m_editOldCaption;
        } else if (name.isEmpty()) {
            // An empty name cannot be loaded again.
            name = m_editOldCaption;
        }
        setCaption(node, name);
        RebuildSectionLists();
    } else if (level == 0) {
        if (name != TemplateHeader.Name) {
            QString problem;
            if (!QuestionnaireName::IsValid(name))
                problem = QStringLiteral("': the name cannot be used for a questionnaire, please choose another name.");
            else if (nameTakenByOther(name))
                problem = QStringLiteral("': a questionnaire with that name already exists, please choose another name.");
            if (!problem.isEmpty()) {
                MessageBox(this,
                           QStringLiteral("Error renaming questionnaire '") + TemplateHeader.Name + QStringLiteral("' to '")
                               + name + problem,
                           QStringLiteral("Error renaming questionnaire"), PromptService::Ok, PromptService::Error);
                name = TemplateHeader.Name;
            }
        }
        setCaption(node, name);
        TemplateHeader.Name = name;
        setWindowTitle(name);
    }
}

void TSectionForm::RenameMenuItemClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    if (!selected)
        return;
    if (SectionTree::Level(selected) == 3)
        showEditor(dataOf(selected), false);
    else
        SectionTreeView->editItem(selected);
}

void TSectionForm::SectionTreeDblClick(QTreeWidgetItem *under)
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    if (under && SectionTree::Level(selected) == 3 && SectionTree::Level(under) == 3)
        showEditor(dataOf(selected), true);
}

bool TSectionForm::SectionTreeKeyDown(int key)
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (SectionTree::Level(selected) == 3)
            showEditor(dataOf(selected), false);
        return true;
    case Qt::Key_F2:
        if (SectionTree::Level(selected) == 3)
            showEditor(dataOf(selected), false);
        else if (selected)
            SectionTreeView->editItem(selected);
        return true;
    case Qt::Key_Delete:
        if (!LabelEditing)
            DeleteMenuItemClick();
        return true;
    default:
        return false;
    }
}

// ---- drag and drop -------------------------------------------------------------

void TSectionForm::SectionTreeStartDrag()
{
    DragNode = SectionTreeView->currentItem();
}

void TSectionForm::SectionTreeDragOver(QTreeWidgetItem *under)
{
    if (!under || under == DragOverNode)
        return;
    if (SectionTree::Level(under) == 3) {
        SectionTree::SetImageIndex(under, 2);
        if (DragOverNode)
            SectionTree::SetImageIndex(DragOverNode, 10);
        DragOverNode = under;
    } else {
        if (DragOverNode)
            SectionTree::SetImageIndex(DragOverNode, 10);
        DragOverNode = nullptr;
    }
}

void TSectionForm::SectionTreeDragDrop(QTreeWidgetItem *target)
{
    if (!DragNode || !target)
        return;
    const int dragLevel = SectionTree::Level(DragNode);
    const int targetLevel = SectionTree::Level(target);
    if (dragLevel == 3 && targetLevel == 2 && target != DragNode->parent()) {
        const int index = dataOf(DragNode);
        QTreeWidgetItem *old = DragNode;
        if (DragOverNode == old)
            DragOverNode = nullptr;
        QTreeWidgetItem *node = AddQuestionNode(index, sectionIndex(target), siblingIndex(target));
        delete old;
        DragNode = node;
        syncQuestionSection(node);
        target->setExpanded(true);
        SectionTreeView->setCurrentItem(node);
        m_headerChanged = true;
        DropDone = true;
    } else if (dragLevel == 2 && targetLevel == 1 && target != DragNode->parent()) {
        QTreeWidgetItem *from = DragNode->parent();
        const bool expanded = DragNode->isExpanded();
        from->takeChild(from->indexOfChild(DragNode));
        target->addChild(DragNode);
        DragNode->setExpanded(expanded);
        target->setExpanded(true);
        // Every subsection after the moved one changed its position too.
        for (int s = 0; s < RootNode->childCount(); ++s)
            RenumberQuestions(RootNode->child(s));
        RebuildSectionLists();
        SectionTreeView->setCurrentItem(DragNode);
        m_headerChanged = true;
        DropDone = true;
    }
}

void TSectionForm::SectionTreeEndDrag(QTreeWidgetItem *under)
{
    if (DragOverNode) {
        SectionTree::SetImageIndex(DragOverNode, 10);
        DragOverNode = nullptr;
    }
    if (!DropDone && under && DragNode && SectionTree::Level(under) == 3 && SectionTree::Level(DragNode) == 3
        && under->parent() == DragNode->parent()) {
        QTreeWidgetItem *parent = DragNode->parent();
        const int d = parent->indexOfChild(DragNode);
        const int t = parent->indexOfChild(under);
        SectionTreeView->setUpdatesEnabled(false);
        SectionTreeView->setCurrentItem(DragNode);
        for (int k = 0; k < d - t; ++k)
            MoveUpClick();
        for (int k = 0; k < t - d; ++k)
            MoveDownClick();
        SectionTreeView->setUpdatesEnabled(true);
        SectionTreeView->viewport()->update();
    }
    DropDone = false;
    DragNode = nullptr;
}

// ---- deleting ------------------------------------------------------------------

void TSectionForm::DeleteMenuItemClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    const int level = SectionTree::Level(selected);
    if (level == 1 || level == 2) {
        const int n = selected->childCount();
        QString text;
        if (n == 0) {
            text = QStringLiteral("Delete section '") + selected->text(0) + QStringLiteral("'");
        } else {
            text = (level == 1 ? QStringLiteral("Section ") : QStringLiteral("Subsection ")) + selected->text(0)
                + QStringLiteral(" has ") + QString::number(n)
                + (level == 1 ? QStringLiteral(" subsection") : QStringLiteral(" question"))
                + (n >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" delete anyway?");
        }
        if (MessageBox(this, text, QStringLiteral("Confirm Deletion"), PromptService::YesNo, PromptService::Question)
            != PromptService::IdYes)
            return;
        QTreeWidgetItem *parent = selected->parent();
        const int position = parent->indexOfChild(selected);
        deleteNode(selected);
        for (int i = position; i < parent->childCount(); ++i)
            RenumberQuestions(parent->child(i));
        RebuildSectionLists();
        m_headerChanged = true;
    } else if (level == 3) {
        const int q = dataOf(selected);
        const QString text = QStringLiteral("Do you wish to delete the question '") + selected->text(0)
            + QStringLiteral("'?\n(Question Number: ") + QString::number(q) + QStringLiteral(")");
        if (MessageBox(this, text, QStringLiteral("Delete Question"), PromptService::YesNo, PromptService::Question)
            != PromptService::IdYes)
            return;
        deleteNode(selected);
        auto &questions = TemplateHeader.Questions;
        if (q >= 0 && size_t(q) < questions.size()) {
            TemplateHeader.ReportTexts.Resize(qMax(TemplateHeader.ReportTexts.Count(), int(questions.size())));
            questions.erase(questions.begin() + q);
            TemplateHeader.ReportTexts.DeleteReportTexts(q);
            shiftQuestionData(q + 1, -1);
            questionRemoved(q);
        }
        m_headerChanged = true;
    }
}

// ---- copy and paste ------------------------------------------------------------

void TSectionForm::CopyQuestionClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    if (SectionTree::Level(selected) != 3) {
        MessageBox(nullptr, QStringLiteral("Can not copy sections or subsections."), QStringLiteral("Can Not Copy"));
        return;
    }
    const int q = dataOf(selected);
    if (q < 0 || size_t(q) >= TemplateHeader.Questions.size())
        return;
    CopyBuffer = TemplateHeader.Questions[size_t(q)];
    for (int a = 0; a < 6; ++a)
        CopyTexts[size_t(a)] = TemplateHeader.ReportTexts.GetReportText(q, a);
    PasteQuestion->setEnabled(true);
}

void TSectionForm::PasteQuestionClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    const int level = SectionTree::Level(selected);
    if (level != 2 && level != 3) {
        MessageBox(nullptr, QStringLiteral("Can not paste into  sections. Select a subsection or question."),
                   QStringLiteral("Can Not Paste"));
        return;
    }
    if (!CopyBuffer || !PasteQuestion->isEnabled())
        return;
    QTreeWidgetItem *subsection = level == 2 ? selected : selected->parent();
    const int section = sectionIndex(subsection);
    const int sub = siblingIndex(subsection);
    auto &questions = TemplateHeader.Questions;
    TemplateHeader.ReportTexts.Resize(qMax(TemplateHeader.ReportTexts.Count(), int(questions.size())));
    questions.push_back(*CopyBuffer);
    TemplateHeader.ReportTexts.AddReportTexts();
    const int n = int(questions.size()) - 1;
    questions[size_t(n)].QuestionSection = PackQuestionSection(section, sub);
    for (int a = 0; a < 6; ++a)
        TemplateHeader.ReportTexts.SetReportText(n, a, CopyTexts[size_t(a)]);
    m_headerChanged = true;

    QTreeWidgetItem *node = AddQuestionNode(n, section, sub);
    subsection->setExpanded(true);
    if (level == 3) {
        SectionTreeView->setCurrentItem(node);
        const int k = subsection->indexOfChild(node) - subsection->indexOfChild(selected) - 1;
        for (int i = 0; i < k; ++i)
            MoveUpClick();
    }
    PasteQuestion->setEnabled(false);
}

// ---- properties --------------------------------------------------------------------

void TSectionForm::GeneralMenuItemClick()
{
    if (!QuestionGeneralForm)
        QuestionGeneralForm = new TQuestionGeneralForm(this);
    TQuestionGeneralForm &form = *QuestionGeneralForm;
    form.NameEdit->setText(TemplateHeader.Name);
    form.StandardEdit->setText(TemplateHeader.Standard);
    form.ReportEdit->setText(TemplateHeader.ReportTemplate);
    auto problem = [this](const QString &name) -> QString {
        if (name == TemplateHeader.Name)
            return QString();
        if (!QuestionnaireName::IsValid(name))
            return QStringLiteral("The name '") + name + QStringLiteral("' cannot be used for a questionnaire.");
        if (nameTakenByOther(name))
            return QStringLiteral("A questionnaire named '") + name
                + QStringLiteral("' already exists, please choose another name.");
        return QString();
    };
    form.NameCheck = problem;
    if (DialogRunner::Exec(form) != QDialog::Accepted)
        return;
    const QString name = form.NameEdit->text();
    const QString standard = form.StandardEdit->text();
    const QString report = form.ReportEdit->text();
    // The dialog checks on OK; checked again for a dialog closed any other way.
    const QString refused = problem(name);
    if (!refused.isEmpty()) {
        MessageBox(this, refused, QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
        return;
    }
    if (name == TemplateHeader.Name && standard == TemplateHeader.Standard && report == TemplateHeader.ReportTemplate)
        return;
    // The list entry of this questionnaire, found by its name. A new name is
    // not written into the entry: the stored rows still carry the old one,
    // and Save adds the entry of the new name.
    if (name == TemplateHeader.Name && m_context.List) {
        const int entry = m_context.List->Find(name);
        if (entry >= 0) {
            SQList &e = m_context.List->QuestionnaireEntries[size_t(entry)];
            e.Standard = standard;
            e.ReportTemplate = report;
        }
    }
    TemplateHeader.Name = name;
    TemplateHeader.Standard = standard;
    TemplateHeader.ReportTemplate = report;
    setCaption(RootNode, name);
    setWindowTitle(name);
    m_headerChanged = true;
}

// ---- commands of other parts ----------------------------------------------------------

void TSectionForm::BlankFormBtnClick()
{
    if (!m_context.Hooks.BlankForm)
        return;
    // The snapshot is not renewed: the close prompt still sees unsaved changes.
    if (!CloseAgreed() && IsModified(false)) {
        const PromptService::Result answer = MessageBox(this, saveQuestionText(), SaveQuestionCaption,
                                                        PromptService::YesNoCancel, PromptService::Question);
        if (answer == PromptService::IdYes)
            SaveQuestionnaire();
    }
    m_context.Hooks.BlankForm(*this);
}

void TSectionForm::Find1Click()
{
    if (m_context.Hooks.OpenFind)
        m_context.Hooks.OpenFind(*this);
}

void TSectionForm::RefreshKeywordBynClick()
{
    if (!QuestionEditor)
        return;
    QuestionEditor->SetKeywords({});
    // Asked for by the user: a missing template is told, not passed over.
    ReadReportKeywords(true);
}

void TSectionForm::CheckKeywordBtnClick()
{
    if (m_context.Hooks.CheckKeywords)
        m_context.Hooks.CheckKeywords(*this);
}

void TSectionForm::OpenReportBtnClick()
{
    if (m_context.Hooks.OpenReportTemplate)
        m_context.Hooks.OpenReportTemplate(*this);
}
