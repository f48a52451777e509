/*
 * Tests QtPromptService, which builds message boxes, text input boxes and file and folder dialogs
 * and turns their outcome into its own answers. Each test installs a DialogRunner::ScopedHook, a
 * callback that receives the dialog the service built and returns the result code the service
 * reads as that dialog's outcome. Inside the hook the test checks the widgets the service set up,
 * and may change them by clicking a button, setting text or selecting a file. The hook holds only
 * for its scope, so each loop pass or block installs a fresh one. TempDir supplies the folders the
 * file dialogs open on.
 */
#include "common/TempDir.h"
#include "platform/forms/DialogRunner.h"
#include "platform/forms/QtPromptService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

// NameFilters turns "Name|masks|Name|masks" pairs into Qt's "Name (masks)" entries, one per pair.
TEST(QtPromptService, FilterConversion)
{
    struct Case {
        const char *filter;
        QStringList expected;
    };
    // Traced case: "Documents|*.doc;*.rtf" becomes "Documents (*.doc *.rtf)", with semicolons
    // turned to blanks. A name that already ends in its masks is not doubled, an empty name leaves
    // only the masks, a trailing name with no masks and a pair with empty masks are dropped, and
    // text already in Qt's ";;" form is split as it stands.
    const Case cases[] = {
        {"", {}},
        {"Word 97/2000/Xp Document|*.doc", {QStringLiteral("Word 97/2000/Xp Document (*.doc)")}},
        {"Questionnaire|*.qtn|All Files|*.*",
         {QStringLiteral("Questionnaire (*.qtn)"), QStringLiteral("All Files (*.*)")}},
        {"Documents|*.doc;*.rtf", {QStringLiteral("Documents (*.doc *.rtf)")}},
        {"Macros (*.mcb)|*.mcb", {QStringLiteral("Macros (*.mcb)")}},
        {"|*.esa", {QStringLiteral("*.esa")}},
        {"Dangling|*.a|Lonely", {QStringLiteral("Dangling (*.a)")}},
        {"No masks||Other|*.o", {QStringLiteral("Other (*.o)")}},
        {"Images (*.png *.bmp);;All (*)", {QStringLiteral("Images (*.png *.bmp)"), QStringLiteral("All (*)")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        // NameFilters is static, so it is called without a service object.
        EXPECT_EQ(QtPromptService::NameFilters(QString::fromUtf8(c.filter)), c.expected);
    }
}

TEST(QtPromptService, MessageBoxShowsCaptionTextButtonsAndIcon)
{
    struct Case {
        PromptService::Buttons buttons;
        PromptService::Icon icon;
        QMessageBox::StandardButtons expectedButtons;
        QMessageBox::Icon expectedIcon;
        QMessageBox::StandardButton press;
        PromptService::Result expected;
        // From the cases, closing gives IdOk when Ok is the only button, IdCancel when Cancel is
        // offered, and IdNo for Yes/No.
        PromptService::Result whenClosed; // no button pressed
    };
    const Case cases[] = {
        {PromptService::Ok, PromptService::Error, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok,
         PromptService::IdOk, PromptService::IdOk},
        {PromptService::OkCancel, PromptService::Information, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::Cancel, PromptService::IdCancel, PromptService::IdCancel},
        {PromptService::YesNo, PromptService::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         QMessageBox::Yes, PromptService::IdYes, PromptService::IdNo},
        {PromptService::YesNo, PromptService::Exclamation, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Warning, QMessageBox::No, PromptService::IdNo, PromptService::IdNo},
        {PromptService::YesNoCancel, PromptService::NoIcon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::NoIcon, QMessageBox::No, PromptService::IdNo, PromptService::IdCancel},
        {PromptService::RetryCancel, PromptService::Error, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Critical, QMessageBox::Retry, PromptService::IdRetry, PromptService::IdCancel},
    };
    // One service object answers every case in turn.
    QtPromptService prompts;
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(index++);
        // Each case runs twice: once clicking the case's button, once closing with no button
        // pressed.
        for (bool pressButton : {true, false}) {
            bool seen = false;
            // The hook returns Rejected in both runs, so when a button is clicked the answer has
            // to come from that click, not from the returned code.
            DialogRunner::ScopedHook hook([&](QDialog &dialog) {
                auto *box = qobject_cast<QMessageBox *>(&dialog);
                EXPECT_NE(box, nullptr);
                if (!box)
                    return int(QDialog::Rejected);
                // Set only after the dialog turns out to be a message box, so a Message call that
                // never shows a dialog fails the check below.
                seen = true;
                EXPECT_EQ(box->windowTitle(), QStringLiteral("Caption"));
                EXPECT_EQ(box->text(), QStringLiteral("Line one\nLine two"));
                EXPECT_EQ(box->standardButtons(), c.expectedButtons);
                EXPECT_EQ(box->icon(), c.expectedIcon);
                if (pressButton)
                    box->button(c.press)->click();
                return int(QDialog::Rejected);
            });
            // Exclamation must show Warning and Error must show Critical; the other icons keep
            // their names.
            EXPECT_EQ(prompts.Message(nullptr, QStringLiteral("Line one\nLine two"), QStringLiteral("Caption"),
                                      c.buttons, c.icon),
                      pressButton ? c.expected : c.whenClosed);
            EXPECT_TRUE(seen);
        }
    }
}

TEST(QtPromptService, MessageBoxAnswerGivenAsResultCode)
{
    QtPromptService prompts;
    // Nothing is clicked here; the raw QMessageBox::Yes code alone has to come back as IdYes.
    DialogRunner::ScopedHook hook([](QDialog &) { return int(QMessageBox::Yes); });
    EXPECT_EQ(prompts.Message(nullptr, QStringLiteral("Delete?"), QStringLiteral("Confirm"), PromptService::YesNo,
                              PromptService::Question),
              PromptService::IdYes);
}

// A box whose caption carries the meaning is wide enough for the frame to
// show the whole caption; a short caption leaves a small box small.
TEST(QtPromptService, BoxesAreWideEnoughForTheirCaption)
{
    QtPromptService prompts;
    const QString longCaption = QStringLiteral("Duplicate Questionnaire Name Phase I ESA Commercial Properties 2026");
    // The sub-window title bar font, made bold, is the measure for how wide a caption is drawn.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    // Width of the long caption, used as the upper bound a box with a short caption must stay
    // under.
    const int captionText = QFontMetrics(bold).horizontalAdvance(longCaption);
    struct Case {
        QString caption;
        bool input;
        bool wide;
    };
    const Case cases[] = {{longCaption, false, true},
                          {longCaption, true, true},
                          {QStringLiteral("Questionnaire Exported Successfully"), false, true},
                          {QStringLiteral("Error"), false, false}};
    for (const Case &c : cases) {
        int width = 0;
        // The width is read when the hook runs, after the service has sized the box.
        DialogRunner::ScopedHook hook([&](QDialog &dialog) {
            width = dialog.width();
            return int(QDialog::Rejected);
        });
        if (c.input)
            prompts.Input(nullptr, c.caption, QStringLiteral("Enter new questionnaire name:"), QString());
        else
            prompts.Message(nullptr, QStringLiteral("Done."), c.caption, PromptService::Ok, PromptService::NoIcon);
        // Caption width plus 100 pixels of room for the frame's buttons and margins; the short
        // "Error" caption is not held to this.
        const int needed = QFontMetrics(bold).horizontalAdvance(c.caption) + 100;
        if (c.wide) {
            EXPECT_GE(width, needed) << c.caption.toStdString();
        } else {
            EXPECT_LT(width, captionText) << c.caption.toStdString();
        }
    }
}

TEST(QtPromptService, InputBox)
{
    QtPromptService prompts;
    {
        // Accepted after the text is edited: the answer is the box's text as it stands when the
        // hook returns, not the initial value.
        DialogRunner::ScopedHook hook([](QDialog &dialog) {
            auto *box = qobject_cast<QInputDialog *>(&dialog);
            EXPECT_NE(box, nullptr);
            if (!box)
                return int(QDialog::Rejected);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Rename"));
            EXPECT_EQ(box->labelText(), QStringLiteral("New name:"));
            EXPECT_EQ(box->textValue(), QStringLiteral("Old"));
            box->setTextValue(QStringLiteral("New"));
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(prompts.Input(nullptr, QStringLiteral("Rename"), QStringLiteral("New name:"), QStringLiteral("Old")),
                  std::optional<QString>(QStringLiteral("New")));
    }
    {
        // Rejected: no answer, even though text was typed.
        DialogRunner::ScopedHook hook([](QDialog &dialog) {
            static_cast<QInputDialog &>(dialog).setTextValue(QStringLiteral("typed"));
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(prompts.Input(nullptr, QStringLiteral("Rename"), QStringLiteral("New name:"), QStringLiteral("Old")),
                  std::nullopt);
    }
    {
        // An empty answer is an answer, not a cancel.
        DialogRunner::ScopedHook hook([](QDialog &dialog) {
            static_cast<QInputDialog &>(dialog).setTextValue(QString());
            return int(QDialog::Accepted);
        });
        const auto answer = prompts.Input(nullptr, QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("v"));
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->isEmpty());
    }
}

TEST(QtPromptService, SaveDialogNeverAsksAboutOverwritingOnItsOwn)
{
    TempDir dir;
    QtPromptService prompts;
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        PromptService::FileDialog request;
        request.caption = QStringLiteral("Save Questionnaire As");
        // The dialog's folder is compared by canonical path, so differently spelled paths to the
        // same folder still match.
        request.directory = dir.path();
        request.fileName = QStringLiteral("Site");
        request.filter = QStringLiteral("Questionnaire|*.qtn|All|*.*");
        // The suffix is given with a leading dot, and the dialog must hold it without one.
        request.defaultSuffix = QStringLiteral(".qtn");
        request.confirmOverwrite = confirm;
        DialogRunner::ScopedHook hook([&](QDialog &dialog) {
            auto *box = qobject_cast<QFileDialog *>(&dialog);
            EXPECT_NE(box, nullptr);
            if (!box)
                return int(QDialog::Rejected);
            EXPECT_EQ(box->windowTitle(), request.caption);
            EXPECT_EQ(box->acceptMode(), QFileDialog::AcceptSave);
            // confirmOverwrite set clears DontConfirmOverwrite; unset, the option is on and the
            // dialog does not ask.
            EXPECT_EQ(box->testOption(QFileDialog::DontConfirmOverwrite), !confirm);
            EXPECT_EQ(box->defaultSuffix(), QStringLiteral("qtn"));
            EXPECT_EQ(box->nameFilters(),
                      (QStringList{QStringLiteral("Questionnaire (*.qtn)"), QStringLiteral("All (*.*)")}));
            EXPECT_EQ(QDir(box->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
            return int(QDialog::Accepted);
        });
        // Accepted with only "Site" entered, the answer gains the default suffix as "Site.qtn" in
        // the request's folder.
        const QString chosen = prompts.SaveFileName(nullptr, request);
        EXPECT_EQ(QFileInfo(chosen).fileName(), QStringLiteral("Site.qtn"));
        EXPECT_EQ(QFileInfo(chosen).absoluteDir().canonicalPath(), QDir(dir.path()).canonicalPath());
    }
}

TEST(QtPromptService, OpenDialog)
{
    TempDir dir;
    QtPromptService prompts;
    PromptService::FileDialog request;
    request.caption = QStringLiteral("Select Document Template");
    request.directory = dir.path();
    request.filter = QStringLiteral("Word 97/2000/Xp Document|*.doc");
    for (bool mustExist : {true, false}) {
        SCOPED_TRACE(mustExist);
        request.mustExist = mustExist;
        DialogRunner::ScopedHook hook([&](QDialog &dialog) {
            auto *box = qobject_cast<QFileDialog *>(&dialog);
            EXPECT_NE(box, nullptr);
            if (!box)
                return int(QDialog::Rejected);
            EXPECT_EQ(box->acceptMode(), QFileDialog::AcceptOpen);
            // mustExist chooses ExistingFile, otherwise AnyFile.
            EXPECT_EQ(box->fileMode(), mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            EXPECT_EQ(box->nameFilters(), QStringList{QStringLiteral("Word 97/2000/Xp Document (*.doc)")});
            // Template.doc is not created in the folder, yet both modes are expected to return its
            // name once the hook accepts.
            box->selectFile(QStringLiteral("Template.doc"));
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(QFileInfo(prompts.OpenFileName(nullptr, request)).fileName(), QStringLiteral("Template.doc"));
    }
    // Cancelled: an empty text.
    DialogRunner::ScopedHook cancel([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_TRUE(prompts.OpenFileName(nullptr, request).isEmpty());
    EXPECT_TRUE(prompts.SaveFileName(nullptr, request).isEmpty());
    // A cancelled folder dialog also answers with empty text, not with the starting folder.
    EXPECT_TRUE(prompts.ExistingDirectory(nullptr, QStringLiteral("Folder"), dir.path()).isEmpty());
}

TEST(QtPromptService, OpenDialogButtonShowsTheCallersLabel)
{
    TempDir dir;
    QtPromptService prompts;
    PromptService::FileDialog request;
    request.caption = QStringLiteral("Import Questionnaire");
    request.directory = dir.path();
    const struct {
        const char *label; // asked for; empty: the dialog's own
        const char *shown;
    } cases[] = {{"&Import", "&Import"}, {"", "&Open"}};
    for (const auto &c : cases) {
        // An empty label leaves the dialog's own "&Open" text; any other text replaces it,
        // mnemonic included.
        request.acceptLabel = QString::fromLatin1(c.label);
        QString shown;
        DialogRunner::ScopedHook hook([&](QDialog &dialog) {
            // The button is looked up by its Open role; if none is found, shown stays empty and
            // the check fails.
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            if (buttons && buttons->button(QDialogButtonBox::Open))
                shown = buttons->button(QDialogButtonBox::Open)->text();
            return int(QDialog::Rejected);
        });
        prompts.OpenFileName(nullptr, request);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.label;
    }
}

TEST(QtPromptService, DirectoryDialog)
{
    TempDir dir;
    QtPromptService prompts;
    // Accepted with nothing selected, the dialog answers with the folder it was opened on.
    DialogRunner::ScopedHook hook([&](QDialog &dialog) {
        auto *box = qobject_cast<QFileDialog *>(&dialog);
        EXPECT_NE(box, nullptr);
        if (!box)
            return int(QDialog::Rejected);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Select Directory"));
        EXPECT_EQ(box->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(box->testOption(QFileDialog::ShowDirsOnly));
        return int(QDialog::Accepted);
    });
    const QString chosen = prompts.ExistingDirectory(nullptr, QStringLiteral("Select Directory"), dir.path());
    EXPECT_EQ(QDir(chosen).canonicalPath(), QDir(dir.path()).canonicalPath());
}

// A file whose extension is written in capitals ("SITE.QTN") is listed by
// the filter for its lower-case extension, as on the system the files come
// from.
TEST(QtPromptService, FiltersMatchEveryLetterCase)
{
    TempDir dir;
    // Three files match the mask in different letter cases; notes.txt must not be listed.
    for (const char *name : {"SITE.QTN", "site.qtn", "Other.Qtn", "notes.txt"}) {
        QFile f(dir.file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QtPromptService prompts;
    PromptService::FileDialog request;
    request.caption = QStringLiteral("Import Questionnaire");
    request.directory = dir.path();
    request.filter = QStringLiteral("Survey Questionnaire|*.qtn");
    QStringList listed;
    DialogRunner::ScopedHook hook([&](QDialog &dialog) {
        auto *model = dialog.findChild<QFileSystemModel *>();
        // The dialog's file list, found by its object name; the hook can only check it if the
        // service builds the widget dialog rather than a native one.
        auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
        EXPECT_TRUE(model && view);
        if (!model || !view)
            return int(QDialog::Rejected);
        // The dialog is shown so its model starts reading the folder.
        dialog.show();
        // The folder is read in the background.
        QElapsedTimer waited;
        waited.start();
        // Waits in 50 ms slices until three rows appear or 5000 ms pass; an extra row for
        // notes.txt would still make the list check fail.
        while (view->model()->rowCount(view->rootIndex()) < 3 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Rows are read under the view's root index, which is the folder shown, not the model's
        // top.
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
            listed.append(view->model()->index(r, 0, view->rootIndex()).data().toString());
        return int(QDialog::Rejected);
    });
    prompts.OpenFileName(nullptr, request);
    // The model's listing order is not relied on; sorting makes the comparison independent of it.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Other.Qtn"), QStringLiteral("SITE.QTN"), QStringLiteral("site.qtn")}));
}

TEST(QtPromptService, PicturePreviewShowsThePictureUnderTheCursor)
{
    TempDir dir;
    // A 400 by 200 picture, twice as wide as high, so the preview's scaling can be checked for
    // shape.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString picture = dir.file(QStringLiteral("Tank 1.png"));
    ASSERT_TRUE(image.save(picture));
    const QString text = dir.file(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QtPromptService prompts;
    PromptService::FileDialog request;
    request.caption = QStringLiteral("Select Picture to Insert");
    request.directory = dir.path();
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        request.picturePreview = preview;
        QSize shown;
        bool clearedForText = false;
        bool found = false;
        DialogRunner::ScopedHook hook([&](QDialog &dialog) {
            auto *box = qobject_cast<QFileDialog *>(&dialog);
            EXPECT_NE(box, nullptr);
            if (!box)
                return int(QDialog::Rejected);
            // The preview label exists only when picturePreview is set, which the check after the
            // call compares against.
            auto *label = box->findChild<QLabel *>(QStringLiteral("PicturePreview"));
            found = label != nullptr;
            if (!label)
                return int(QDialog::Rejected);
            // Emitting currentChanged stands in for the cursor moving onto the file.
            Q_EMIT box->currentChanged(picture);
            shown = label->pixmap().size();
            Q_EMIT box->currentChanged(text);
            // The text file cannot be read as a picture, so the label must be left with no pixmap.
            clearedForText = label->pixmap().isNull();
            return int(QDialog::Rejected);
        });
        prompts.OpenFileName(nullptr, request);
        EXPECT_EQ(found, preview);
        if (preview) {
            // Scaled into the preview, its shape kept.
            EXPECT_EQ(shown, QSize(160, 80));
            EXPECT_TRUE(clearedForText);
        }
    }
}
