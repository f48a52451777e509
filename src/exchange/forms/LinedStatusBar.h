#pragma once

#include <QStatusBar>

// A status bar whose message may run over several lines ("\n" between
// them): it grows to show each on a line of its own, where the plain bar
// would run them together on one.
class LinedStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit LinedStatusBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void FitLines(const QString &message);
};
