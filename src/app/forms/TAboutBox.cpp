/*
 * Builds a fixed-size about dialog with a sunken picture panel on the left and, on the right, the
 * program name, the version and two buttons; Continue accepts and Close rejects. The picture and
 * the name are filled each time the box is shown, not at construction. So a ProgramTitle set after
 * the box is made still appears, and an image file placed beside the program is picked up on the
 * next showing.
 */
#include "TAboutBox.h"
#include "platform/forms/CommandBoundary.h"

#include "Artwork.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(const QString &programFolder, QWidget *parent)
    : QDialog(parent),
      m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog cannot be resized; the panel is fixed at 361 by 273, the size the built-in
    // picture is drawn at.
    setFixedSize(647, 316);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedSize(361, 273);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // The label covers the panel inside its frame and stretches whatever picture it gets to that
    // area.
    Image1->setGeometry(panel->contentsRect());

    ProgramLabel = new QLabel(this);
    ProgramLabel->setObjectName(QStringLiteral("ProgramLabel"));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(19);
    ProgramLabel->setFont(nameFont);
    ProgramLabel->setStyleSheet(QStringLiteral("color: maroon;"));
    ProgramLabel->setAlignment(Qt::AlignCenter);
    // Plain text, so a title handed over by the caller is never read as markup.
    ProgramLabel->setTextFormat(Qt::PlainText);

    Version = new QLabel(QStringLiteral("Version 1.06"), this);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setAlignment(Qt::AlignCenter);
    Version->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));

    ContinueBtn = new QPushButton(QStringLiteral("Continue"), this);
    ContinueBtn->setObjectName(QStringLiteral("ContinueBtn"));
    ContinueBtn->setToolTip(QStringLiteral("Press to exit form"));
    ContinueBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Close"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Press to exit form"));
    // Continue is the default button, so Enter accepts the dialog.
    CommandBoundary::Connect(ContinueBtn, &QPushButton::clicked, this, &QDialog::accept);
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ContinueBtn);
    buttons->addWidget(CancelBtn);
    auto *right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(ProgramLabel);
    right->addWidget(Version);
    right->addStretch();
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(right, 1);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // The box is filled before the base class shows it, so the first paint already has the picture
    // and title.
    FormActivate();
    QDialog::showEvent(event);
}

void TAboutBox::FormActivate()
{
    ProgramLabel->setText(ProgramTitle);
    // An "image.bmp" beside the program replaces the built-in picture; one
    // that cannot be read leaves it.
    QPixmap picture = Artwork::FromFile(QDir(m_programFolder).filePath(QStringLiteral("image.bmp")));
    // A missing or unreadable file gives a null pixmap; the built-in picture is then drawn at the
    // panel's size.
    if (picture.isNull())
        picture = Artwork::Picture(QSize(361, 273));
    Image1->setPixmap(picture);
}
