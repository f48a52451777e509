// The survey window's report preview, and the commands that insert macros,
// picture and file markers into an answer field or list the questions not
// yet answered.
#include "TResponseForm.h"

#include "TAnswerListForm.h"
#include "TMacroEditor.h"
#include "settings/ProgramSettings.h"
#include "projects/AnswerCodes.h"
#include "projects/MergeFieldValues.h"
#include "documents/RtfText.h"
#include "documents/forms/RichTextEdit.h"
#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogRunner.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {
// The picture types the framework reads, as one filter.
QString pictureFilter()
{
    // Each format the image reader reports becomes one "*.ext" pattern, and repeated names are
    // dropped, so formats png and jpg give "All pictures (*.png *.jpg)".
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    patterns.removeDuplicates();
    return QStringLiteral("All pictures (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}
} // namespace

void TResponseForm::buildReportPage()
{
    // The page nests Panel4 inside the response tab with no margins, then stacks the header panel,
    // the rich text preview and the "Nothing to Display" caption inside Panel4.
    auto *pageLayout = new QVBoxLayout(ResponseTab);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    Panel4 = new QFrame(ResponseTab);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    pageLayout->addWidget(Panel4);
    auto *layout = new QVBoxLayout(Panel4);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel5 = new QFrame(Panel4);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *header = new QGridLayout(Panel5);
    header->setContentsMargins(6, 4, 6, 4);
    auto *numberCaption = new QLabel(QStringLiteral("Question Number: "), Panel5);
    numberCaption->setObjectName(QStringLiteral("Label3"));
    QuestionNumber = new QLabel(Panel5);
    QuestionNumber->setObjectName(QStringLiteral("QuestionNumber"));
    auto *sectionCaption = new QLabel(QStringLiteral("Report Section: "), Panel5);
    sectionCaption->setObjectName(QStringLiteral("Label4"));
    ReportSection = new QLineEdit(Panel5);
    ReportSection->setObjectName(QStringLiteral("ReportSection"));
    // The report section is shown in a frameless read-only line edit, so it reads like a label but
    // its text can still be selected and copied.
    ReportSection->setReadOnly(true);
    ReportSection->setFrame(false);
    header->addWidget(numberCaption, 0, 0);
    header->addWidget(QuestionNumber, 0, 1);
    header->addWidget(sectionCaption, 1, 0);
    header->addWidget(ReportSection, 1, 1);
    header->setColumnStretch(1, 1);
    layout->addWidget(Panel5);

    ReportRichText = new RichTextEdit(Panel4);
    ReportRichText->setObjectName(QStringLiteral("ReportRichText"));
    ReportRichText->setReadOnly(true);
    ReportRichText->setFrameShape(QFrame::Panel);
    ReportRichText->setFrameShadow(QFrame::Sunken);
    // Values wrap at the preview's width, a long path in a marker too.
    ReportRichText->setLineWrapMode(QTextEdit::WidgetWidth);
    ReportRichText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The preview starts hidden; UpdateReportPreview shows it only when a report page is selected.
    ReportRichText->hide();
    // Merge field requests from the preview are answered by ReportRichTextMailMergeGetText, which
    // looks each name up in the answer shown.
    connect(ReportRichText, &RichTextEdit::MailMergeGetText, this,
            [this](const QString &name, QString *contents) { ReportRichTextMailMergeGetText(name, contents); });
    // Macro, Picture and File follow the answer field last edited. The
    // watcher is a member, so the connection ends before the widgets go.
    connect(qApp, &QApplication::focusChanged, &m_focusWatch, [this](QWidget *, QWidget *now) {
        // Only answer fields are remembered, so when the focus moves to a button or check box, the
        // last answer field stays the insert target.
        if (isAnswerField(now))
            m_lastAnswerField = now;
        updateInsertCommands();
    });
    // Changing tabs can hide the remembered field, and InsertTarget refuses hidden fields, so the
    // commands are re-checked here.
    connect(ResponseTabCtrl, &QTabWidget::currentChanged, &m_focusWatch, [this] { updateInsertCommands(); });
    layout->addWidget(ReportRichText, 1);

    // Panel4's caption: what shows where the editor is not.
    NothingLabel = new QLabel(QStringLiteral("Nothing to Display"), Panel4);
    NothingLabel->setObjectName(QStringLiteral("NothingLabel"));
    NothingLabel->setAlignment(Qt::AlignCenter);
    // The caption and the preview share the stretch, but UpdateReportPreview keeps exactly one of
    // them visible.
    layout->addWidget(NothingLabel, 1);
}

SAnswer TResponseForm::previewRow()
{
    // Every edit of the shown panel is stored into the survey at once, so
    // the document's answer is what the preview shows.
    const int index = SurveyAnswers.CurrentIndex();
    // An index outside the answer list yields an empty SAnswer rather than reading past the end.
    if (index < 0 || index >= SurveyAnswers.AnswerCount())
        return SAnswer();
    const SAnswer &answer = SurveyAnswers.AnswerAt(index);
    // No entry means nothing is shown, so the result is empty; a negative entry means the whole
    // answer is used; otherwise one row is cut out of it.
    const std::optional<int> entry = shownEntry(answer);
    if (!entry)
        return SAnswer();
    // An entry is the row of the group's tab shown.
    if (*entry < 0)
        return answer;
    return AnswerCodes::Row(CurrentType, answer, size_t(*entry));
}

void TResponseForm::SelectReportPages(int type)
{
    // The count and every slot are reset first, so pages from the previously shown question never
    // linger; responses beyond the array's capacity are dropped.
    ReportPageCount = 0;
    ReportPages.fill(0);
    for (qint32 response : AnswerCodes::WrittenResponses(type, previewRow())) {
        if (ReportPageCount < qint32(ReportPages.size()))
            ReportPages[size_t(ReportPageCount++)] = response;
    }
}

MergeValue TResponseForm::reportFieldValue(const SAnswer &row, const QString &name) const
{
    // ReportPage is 1-based, so page 1 reads ReportPages[0]; outside 1..ReportPageCount no field
    // has a value.
    const bool onPage = ReportPage >= 1 && ReportPage <= ReportPageCount;
    if (!onPage)
        return MergeValue();
    // A name that matches no merge field gives an empty value.
    const int index = MergeFieldValues::MatchMergeFieldName(name);
    if (index < 0)
        return MergeValue();
    const int response = ReportPages[size_t(ReportPage) - 1];
    return MergeFieldValues::FormatMergeValue(CurrentType, row,
                                              MergeFieldValues::ResponseFieldIndex(index, CurrentType, response));
}

QByteArray TResponseForm::PreviewText(const QByteArray &reportText)
{
    // The row is worked out once and shared by every field replaced in this text.
    const SAnswer row = previewRow();
    QByteArray out = reportText;
    // A value is laid out as text, wrapping and keeping its line breaks.
    MergeFieldValues::ReplaceMergeFields(out, [&](const QString &name, bool blankAfter) {
        return reportFieldValue(row, name).ReportRtf(blankAfter, nullptr);
    });
    return out;
}

void TResponseForm::UpdateReportPreview()
{
    SelectReportPages(CurrentType);
    // The current page is clamped when the page count shrinks, for example page 3 of a former 3
    // becomes page 2 of 2; a count of 0 is left alone so the caption shows.
    if (ReportPage > ReportPageCount && ReportPageCount > 0)
        ReportPage = ReportPageCount;
    // ReportPage is 0 while the window loads: no page is shown then.
    const bool onPage = ReportPage >= 1 && ReportPage <= ReportPageCount;
    // ShownNumber is the 1-based question number, while GetReportText takes a 0-based index.
    const QString text =
        onPage ? ReportTexts.GetReportText(ShownNumber - 1, ReportPages[size_t(ReportPage) - 1]) : QString();
    // Previous needs a page before the current one; Next needs a page after it.
    Previous->setEnabled(onPage && ReportPageCount > 1 && ReportPage > 1);
    Next->setEnabled(onPage && ReportPage < ReportPageCount);
    ReportRichText->setVisible(onPage);
    NothingLabel->setVisible(!onPage);
    // Repaints are held off while the buffer is replaced, so the half-loaded document is never
    // drawn.
    ReportRichText->setUpdatesEnabled(false);
    if (!text.isEmpty())
        ReportRichText->LoadFromBuffer(PreviewText(RtfText::ToAnsi(text)));
    else
        ReportRichText->Clear();
    ReportRichText->setUpdatesEnabled(true);
    // The loaded text's merge fields are filled and the view repainted, then the insert commands
    // are re-checked because visibility may have changed.
    TestButton1Click();
    updateInsertCommands();
}

void TResponseForm::TestButton1Click()
{
    ReportRichText->FastMergeText();
    ReportRichText->viewport()->update();
}

void TResponseForm::Next1Click()
{
    // At the last page this click does nothing.
    if (ReportPage < ReportPageCount) {
        ++ReportPage;
        UpdateReportPreview();
    }
}

void TResponseForm::Previous1Click()
{
    if (ReportPage > 1) {
        --ReportPage;
        UpdateReportPreview();
    }
}

void TResponseForm::ReportRichTextMailMergeGetText(const QString &name, QString *contents)
{
    // A null output pointer is ignored.
    if (!contents)
        return;
    const MergeValue value = reportFieldValue(previewRow(), name);
    *contents = value.IsRtf() ? RtfText::PlainText(value.rtf()) : value.text();
}

bool TResponseForm::isAnswerField(const QWidget *widget) const
{
    // A field qualifies only if it sits inside this form, its object name contains "Answer" but
    // not "Multi", and it is a line edit or a plain text edit.
    if (!widget || !isAncestorOf(widget))
        return false;
    const QString name = widget->objectName();
    if (!name.contains(QLatin1String("Answer")) || name.contains(QLatin1String("Multi")))
        return false;
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

QWidget *TResponseForm::InsertTarget() const
{
    // The answer field being edited, else the one that last had the focus
    // while it still shows (the focus may have gone to a check box or the
    // tool bar since).
    QWidget *focused = focusWidget();
    // The focused field wins; otherwise the remembered one is used, which the guarded pointer
    // reports as null once it has been deleted.
    QWidget *target = isAnswerField(focused) ? focused : m_lastAnswerField.data();
    // The remembered field is checked again because it may have become hidden since it lost the
    // focus.
    if (!isAnswerField(target) || !target->isVisible())
        return nullptr;
    return target;
}

void TResponseForm::updateInsertCommands()
{
    // Nothing changes until Loaded is set, so focus and tab signals during construction leave the
    // actions alone.
    if (!Loaded)
        return;
    const bool enabled = InsertTarget() != nullptr;
    // All six macro, picture and file actions share a single enabled state.
    for (QAction *a : {InsertMacro, InsertPicture, InsertFile, InsertMacro1, InsertPicture1, InsertFile1})
        a->setEnabled(enabled);
}

void TResponseForm::InsertIntoTarget(QWidget *target, const QString &text)
{
    // QLineEdit::insert replaces any selection at the cursor; targets of any other widget type
    // receive nothing.
    if (auto *edit = qobject_cast<QLineEdit *>(target)) {
        edit->insert(text);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(target)) {
        // A memo's line end is one character; the stored answer gets CR LF
        // back when the panel is stored.
        QString shown = text;
        // CR LF must be replaced before a lone CR, or each CR LF would become two line breaks;
        // "a\r\nb\rc" becomes "a\nb\nc".
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextCursor cursor = memo->textCursor();
        cursor.insertText(shown);
        // The cursor is set back so the caret sits after the inserted text.
        memo->setTextCursor(cursor);
    }
}

void TResponseForm::InsertMacroClick()
{
    // The modal editor runs its own event loop, so the target is held by a guarded pointer and
    // checked again once the editor closes.
    QPointer<QWidget> target = InsertTarget();
    if (!target || !m_context.MacroEditor)
        return;
    TMacroEditor *editor = m_context.MacroEditor;
    // If the editor is cancelled or the target has gone, nothing is inserted; an empty pick still
    // puts the focus back on the field.
    if (!editor->ShowModal(TMacroEditor::Mode::Picker) || !target)
        return;
    if (!editor->PickedMacro.isEmpty())
        InsertIntoTarget(target, editor->PickedMacro);
    target->setFocus();
}

void TResponseForm::insertMarker(const QString &caption, const QString &filter, const QString &defaultSuffix,
                                 const QString &prefix, bool picture)
{
    // The target is guarded here too, because the file dialog runs modally.
    QPointer<QWidget> target = InsertTarget();
    if (!target)
        return;
    PromptService::FileDialog dialog;
    dialog.caption = caption;
    // The dialog starts in the project directory when settings are present; otherwise it starts in
    // the dialog's default location.
    dialog.directory = m_context.Settings ? m_context.Settings->ProjectDirectory : QString();
    dialog.filter = filter;
    dialog.defaultSuffix = defaultSuffix;
    dialog.mustExist = true;
    dialog.picturePreview = picture;
    const QString path = PromptService::Current().OpenFileName(this, dialog);
    if (path.isEmpty() || !target)
        return;
    // The marker wraps the chosen path, as in "<<Picture: " + path + ">>".
    InsertIntoTarget(target, prefix + path + QStringLiteral(">>"));
    target->setFocus();
}

void TResponseForm::InsertPictureClick()
{
    insertMarker(QStringLiteral("Select Picture to Insert"), pictureFilter(), QString(), QStringLiteral("<<Picture: "),
                 true);
}

void TResponseForm::InsertFileClick()
{
    // Files are offered without a filter, and "doc" is the default suffix.
    insertMarker(QStringLiteral("Select File to Insert"), QString(), QStringLiteral("doc"), QStringLiteral("<<File: "), false);
}

void TResponseForm::CheckAnswersBtnClick()
{
    // The list form is parented to this window and destroyed by the unique pointer when the method
    // returns.
    auto form = std::make_unique<TAnswerListForm>(this);
    // Read straight from the lists: the question shown stays the current
    // one, so the next store still goes to it.
    const size_t count = std::min(SurveyAnswers.Questions().size(), SurveyAnswers.Answers().size());
    for (size_t q = 0; q < count; ++q) {
        // Each question whose answer was never visited is listed by its text, in survey order.
        if (!SurveyAnswers.Answers()[q].Visited)
            form->QuestionList->addItem(SurveyAnswers.Questions()[q].Question);
    }
    // The label reports either that every question was answered or that the listed ones were not.
    form->Label->setText(form->QuestionList->count() == 0
                             ? QStringLiteral("All of the questions have been answered.")
                             : QStringLiteral("The following questions have not been answered."));
    DialogRunner::Exec(*form);
}

void TResponseForm::HelpBtnClick()
{
    // The click opens the survey window's help topic.
    HelpSystem::ShowTopic(HelpSystem::SurveyWindow);
}
