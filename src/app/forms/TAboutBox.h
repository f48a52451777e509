#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the program's picture, its name as the caller hands it
// over in ProgramTitle, and its version.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    // programFolder: where an "image.bmp" replacing the picture is looked for.
    explicit TAboutBox(const QString &programFolder, QWidget *parent = nullptr);

    QString ProgramTitle;

    QLabel *Image1;
    QLabel *ProgramLabel;
    QLabel *Version;
    QPushButton *ContinueBtn;
    QPushButton *CancelBtn;

    // Fills the box; runs whenever it is shown.
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_programFolder;
};
