// The survey window's report preview, and the commands that insert macros,
// picture and file markers into an answer field or list the questions not
// yet answered.
#include "TResponseForm.h"

#include "TAnswerListForm.h"
#include "TMacroEditor.h"
#include "core/ProgramSettings.h"
#include "documents/RtfText.h"
#include "documents/forms/RichTextEdit.h"
#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {
// The picture types the framework reads, as one filter.
QString pictureFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    patterns.removeDuplicates();
    return QStringLiteral("All pictures (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}
} // namespace

void TResponseForm::buildReportPage()
{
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
    ReportRichText->hide();
    connect(ReportRichText, &RichTextEdit::MailMergeGetText, this,
            [this](const QString &name, QString *contents) { ReportRichTextMailMergeGetText(name, contents); });
    layout->addWidget(ReportRichText, 1);

    // Panel4's caption: what shows where the editor is not.
    NothingLabel = new QLabel(QStringLiteral("Nothing to Display"), Panel4);
    NothingLabel->setObjectName(QStringLiteral("NothingLabel"));
    NothingLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(NothingLabel, 1);
}

void TResponseForm::SelectReportPages(int type)
{
    ReportPageCount = 0;
    ReportPages.fill(0);
    auto add = [this](qint32 response) {
        if (ReportPageCount < qint32(ReportPages.size()))
            ReportPages[size_t(ReportPageCount++)] = response;
    };
    auto on = [this](int button) { return LRadioButtons[size_t(button) - 1]->isChecked(); };
    // The 0-based position within buttons first..last of the first checked, or -1.
    auto firstChecked = [&](int first, int last) {
        for (int b = first; b <= last; ++b) {
            if (on(b))
                return b - first;
        }
        return -1;
    };
    switch (type) {
    case 1:
    case 4:
    case 7:
    case 19:
        add(std::max(firstChecked(1, 6), 0));
        break;
    case 14:
        // No choice made: the report writes nothing for it, so neither does
        // the preview.
        if (const int at = firstChecked(1, 6); at >= 0)
            add(at);
        break;
    case 8:
        add(0);
        break;
    case 2:
        add(on(1) ? 0 : 1);
        add(on(3) ? 2 : 3);
        add(on(5) ? 4 : 5);
        break;
    case 3:
    case 12:
    case 13:
        for (int i = 0; i < 5; ++i) {
            auto *box = GeneralParentPanel->findChild<QCheckBox *>(QStringLiteral("BoolQTwo%1").arg(i));
            if (box && box->isChecked())
                add(i);
        }
        break;
    case 20:
        if (const int subject = firstChecked(1, 3); subject >= 0)
            add(subject);
        if (const int adjoining = firstChecked(4, 6); adjoining >= 0)
            add(3 + adjoining);
        break;
    default:
        add(0);
        break;
    }
}

void TResponseForm::UpdateReportPreview()
{
    SelectReportPages(CurrentType);
    if (ReportPage > ReportPageCount && ReportPageCount > 0)
        ReportPage = ReportPageCount;
    // ReportPage is 0 while the window loads: no page is shown then.
    const bool onPage = ReportPage >= 1 && ReportPage <= ReportPageCount;
    const QString text =
        onPage ? ReportTexts.GetReportText(ShownNumber - 1, ReportPages[size_t(ReportPage) - 1]) : QString();
    Previous->setEnabled(onPage && ReportPageCount > 1 && ReportPage > 1);
    Next->setEnabled(onPage && ReportPage < ReportPageCount);
    ReportRichText->setVisible(onPage);
    NothingLabel->setVisible(!onPage);
    ReportRichText->setUpdatesEnabled(false);
    if (!text.isEmpty())
        ReportRichText->LoadFromBuffer(RtfText::ToAnsi(text));
    else
        ReportRichText->Clear();
    ReportRichText->setUpdatesEnabled(true);
    TestButton1Click();
}

void TResponseForm::TestButton1Click()
{
    ReportRichText->FastMergeText();
    ReportRichText->viewport()->update();
}

void TResponseForm::Next1Click()
{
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

QString TResponseForm::controlText(const QString &name) const
{
    QWidget *control = GeneralParentPanel->findChild<QWidget *>(name);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return QString();
}

QString TResponseForm::PropertyUseText(const std::vector<std::pair<bool, QString>> &boxes)
{
    QString list;
    int k = 0;
    for (const auto &[checked, caption] : boxes) {
        if (!checked)
            continue;
        ++k;
        list += QLatin1Char('\t') + QString::number(k) + QLatin1Char('.')
            + (k == 10 ? QStringLiteral("\t") : QStringLiteral("\t\t")) + caption + QLatin1Char('\r');
    }
    // A lone use is not numbered.
    if (k == 1)
        list.remove(0, 4);
    return list + QLatin1Char('\r');
}

void TResponseForm::ReportRichTextMailMergeGetText(const QString &name, QString *contents)
{
    if (!contents)
        return;
    // The first matching row: a control's text and a blank, or a text as it stands.
    struct Row
    {
        const char *field;
        const char *control;
    };
    auto lookup = [&](std::initializer_list<Row> rows, const char *otherwise = nullptr) -> QString {
        for (const Row &row : rows) {
            if (name == QLatin1String(row.field))
                return controlText(QLatin1String(row.control)) + QLatin1Char(' ');
        }
        return otherwise ? controlText(QLatin1String(otherwise)) + QLatin1Char(' ') : QString();
    };
    QString text;
    switch (CurrentType) {
    case 1:
    case 2:
    case 4:
    case 7:
    case 8:
    case 19:
    case 20:
        text = lookup({{"Additional Information", "AnswerOne0"},
                       {"Description", "AnswerOne0"},
                       {"Explanation/Description", "AnswerOne0"}});
        break;
    case 3:
    case 12:
    case 13:
        if (name == QLatin1String("Description")) {
            const bool onPage = ReportPage >= 1 && ReportPage <= ReportPageCount;
            const qint32 response = onPage ? ReportPages[size_t(ReportPage) - 1] : -1;
            if (response >= 0 && response <= 4)
                text = controlText(QStringLiteral("AnswerTwo%1").arg(response))
                    + QLatin1Char(' ');
        }
        break;
    case 5:
    case 17:
        text = lookup({{"Additional Information", "AnswerThree0"},
                       {"Measure", "MultiAnswerThree1"},
                       {"Number", "Number0"},
                       {"Size", "Number0"}});
        break;
    case 6:
        // Every other name is the tank's location.
        text = lookup({{"Contents", "MultiAnswerFive4"}, {"Age", "NumberFive1"}, {"Gallons", "AnswerFive2"}},
                      "AnswerFive3");
        break;
    case 9:
        text = lookup({{"Potable", "NumberSeven0"},
                       {"Irrigation", "NumberSeven1"},
                       {"Industrial", "NumberSeven2"},
                       {"Abandoned", "NumberSeven3"},
                       {"Additional Information [Potable]", "AnswerSeven0"},
                       {"Additional Information [Irrigation]", "AnswerSeven1"},
                       {"Additional Information [Industrial]", "AnswerSeven2"},
                       {"Additional Information [Abandoned]", "AnswerSeven3"}});
        break;
    case 11:
        text = lookup({{"Serial Number", "EditAnswerNine1"},
                       {"PCB Label", "EditAnswerNine2"},
                       {"Location", "AnswerNine3"},
                       {"Additional Information", "AnswerNine0"}});
        break;
    case 14:
        if (name == QLatin1String("Property Use List"))
            text = QStringLiteral("String List");
        else
            text = lookup({{"Additional Information", "AnswerOne0"}});
        break;
    case 15:
        if (name == QLatin1String("Property Use List")) {
            std::vector<std::pair<bool, QString>> boxes;
            for (int i = 0; i < 10; ++i) {
                auto *box = GeneralParentPanel->findChild<QCheckBox *>(QStringLiteral("BoolQSix%1").arg(i));
                boxes.emplace_back(box && box->isChecked(), box ? box->text() : QString());
            }
            text = PropertyUseText(boxes);
        } else {
            text = lookup({{"Additional Information", "AnswerSix0"}});
        }
        break;
    case 16:
        text = lookup({{"Building Number", "NumberFour0"},
                       {"Age", "NumberFour2"},
                       {"Number of Stories", "NumberFour1"},
                       {"Usage", "AnswerFour0"},
                       {"Construction", "AnswerFour1"}});
        break;
    case 21:
        text = lookup({{"Property", "AnswerEight0"},
                       {"North", "AnswerEight1"},
                       {"South", "AnswerEight2"},
                       {"East", "AnswerEight3"},
                       {"West", "AnswerEight4"}});
        break;
    default:
        break;
    }
    *contents = text;
}

QWidget *TResponseForm::InsertTarget() const
{
    QWidget *focused = focusWidget();
    if (!focused || !isAncestorOf(focused))
        return nullptr;
    const QString name = focused->objectName();
    if (!name.contains(QLatin1String("Answer")) || name.contains(QLatin1String("Multi")))
        return nullptr;
    if (!qobject_cast<QLineEdit *>(focused) && !qobject_cast<QPlainTextEdit *>(focused))
        return nullptr;
    return focused;
}

void TResponseForm::InsertIntoTarget(QWidget *target, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(target)) {
        edit->insert(text);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(target)) {
        // A memo's line end is one character; the stored answer gets CR LF
        // back when the panel is stored.
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextCursor cursor = memo->textCursor();
        cursor.insertText(shown);
        memo->setTextCursor(cursor);
    }
}

void TResponseForm::InsertMacroClick()
{
    QPointer<QWidget> target = InsertTarget();
    if (!target || !m_context.MacroEditor)
        return;
    TMacroEditor *editor = m_context.MacroEditor;
    if (!editor->ShowModal(TMacroEditor::Mode::Picker) || !target)
        return;
    if (!editor->PickedMacro.isEmpty())
        InsertIntoTarget(target, editor->PickedMacro);
}

void TResponseForm::insertMarker(const QString &caption, const QString &filter, const QString &defaultSuffix,
                                 const QString &prefix, bool picture)
{
    QPointer<QWidget> target = InsertTarget();
    if (!target)
        return;
    PromptService::FileDialog dialog;
    dialog.caption = caption;
    dialog.directory = m_context.Settings ? m_context.Settings->ProjectDirectory : QString();
    dialog.filter = filter;
    dialog.defaultSuffix = defaultSuffix;
    dialog.mustExist = true;
    dialog.picturePreview = picture;
    const QString path = PromptService::Current().OpenFileName(this, dialog);
    if (path.isEmpty() || !target)
        return;
    InsertIntoTarget(target, prefix + path + QStringLiteral(">>"));
}

void TResponseForm::InsertPictureClick()
{
    insertMarker(QStringLiteral("Select Picture to Insert"), pictureFilter(), QString(), QStringLiteral("<<Picture: "),
                 true);
}

void TResponseForm::InsertFileClick()
{
    insertMarker(QStringLiteral("Select File to Insert"), QString(), QStringLiteral("doc"), QStringLiteral("<<File: "), false);
}

void TResponseForm::CheckAnswersBtnClick()
{
    auto form = std::make_unique<TAnswerListForm>(this);
    // Read straight from the lists: the question shown stays the current
    // one, so the next store still goes to it.
    const size_t count = std::min({size_t(std::max(SurveyAnswers.nQuestions, 0)), SurveyAnswers.Questions().size(),
                                   SurveyAnswers.Answers().size()});
    for (size_t q = 0; q < count; ++q) {
        if (!SurveyAnswers.Answers()[q].Visited)
            form->QuestionList->addItem(SurveyAnswers.Questions()[q].Question);
    }
    form->Label->setText(form->QuestionList->count() == 0
                             ? QStringLiteral("All of the questions have been answered.")
                             : QStringLiteral("The following questions have not been answered."));
    DialogRunner::Exec(*form);
}

void TResponseForm::HelpBtnClick()
{
    HelpSystem::ShowTopic(HelpSystem::SurveyWindow);
}
