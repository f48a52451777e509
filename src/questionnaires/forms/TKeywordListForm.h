#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
struct tagTEMPLATEHEADER;

// Lists the report sections (keywords) of the report template that no
// question of the questionnaire uses. Created for one check and destroyed
// after it.
class TKeywordListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TKeywordListForm(QWidget *parent = nullptr);

    // The questionnaire window's keyword check. The template's headings are
    // read afresh, so a template that is missing or cannot be read is told
    // as such and never reported as fully used. When keywords are unused
    // they are listed in a new TKeywordListForm shown modally; when none
    // is, the "All Report Secrions Used" box says so. Returns the unused
    // keywords (empty as well when the template could not be read).
    static QStringList CheckKeywordBtnClick(QWidget *owner, const tagTEMPLATEHEADER &header,
                                            const QString &styleName);

    QLabel *Label1;
    QListWidget *KeywordList;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
};
