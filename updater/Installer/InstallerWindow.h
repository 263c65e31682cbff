#pragma once

#include <QWidget>

class InstallSequence;
class QLabel;
class QProgressBar;
class QPushButton;

// The installer's small window over the install sequence: the status text, an
// indeterminate bar and one button, "取消" while the update can still be cancelled and
// "关闭" on the result. Only a title bar; closing it from the window manager is "取消"
// while cancelling is possible, does nothing during the install and is "关闭" on the
// result. The program ends with the run (a confirmed relaunch, a cancel, "关闭"): its event
// loop stops without asking this window again.
class InstallerWindow : public QWidget {
    Q_OBJECT
public:
    explicit InstallerWindow(InstallSequence &sequence, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QProgressBar *progress() const { return m_progress; }
    QPushButton *button() const { return m_button; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void update();

    InstallSequence &m_sequence;
    QLabel *m_label;
    QProgressBar *m_progress;
    QPushButton *m_button;
};
