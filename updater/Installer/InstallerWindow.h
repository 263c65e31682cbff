#pragma once

#include <QMargins>
#include <QPoint>
#include <QWidget>

class InstallSequence;
class QProgressBar;
class QPushButton;
class QTextEdit;

// The installer's small window over the install sequence: the status text, an
// indeterminate bar and one button, "取消" while the update can still be cancelled and
// "关闭" on the result. Only a title bar; closing it from the window manager is "取消"
// while cancelling is possible, does nothing during the install and is "关闭" on the
// result. The program ends with the run (a confirmed relaunch, a cancel, "关闭"): its event
// loop stops without asking this window again.
//
// A result names folders the user may have to move by hand, so its text shows whole: it
// wraps anywhere a path leaves no other break, can be selected and copied, and the window
// grows to hold it, up to the screen's height, past which the text scrolls.
//
// It opens centred on its screen: its frame, title bar included, in the middle of the
// screen's available area, placed again when the window manager's frame becomes known.
class InstallerWindow : public QWidget {
    Q_OBJECT
public:
    explicit InstallerWindow(InstallSequence &sequence, QWidget *parent = nullptr);

    QTextEdit *message() const { return m_message; }
    QProgressBar *progress() const { return m_progress; }
    QPushButton *button() const { return m_button; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the frame to the middle of the screen's available area.
    void centreOnScreen();
    void update();
    void showResult();
    // The height the message needs at its width.
    int messageHeight() const;

    InstallSequence &m_sequence;
    QTextEdit *m_message;
    QProgressBar *m_progress;
    QPushButton *m_button;
    bool m_placed = false;
    // Where centreOnScreen() put the window and its frame, and the frame's margins it
    // reckoned with.
    QPoint m_centredPlace;
    QPoint m_centredFrame;
    QMargins m_centredMargins;
};
