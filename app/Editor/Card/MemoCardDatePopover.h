#pragma once

#include <QDate>
#include <QFrame>
#include <functional>

class QDateEdit;
class QAbstractButton;

// The popover in which a memo moves to another day: a date field in the Chinese locale
// above "取消" and "完成", 240 points wide, shown as a popup under its anchor
// (DSPopupPlacement). "完成" hands on the chosen day even when it is the memo's own; what a
// move means is the host's business. Closing it any other way ("取消", a click outside,
// Escape) reports dismissed() once.
class MemoCardDatePopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 240;

    // Builds the popover for `date` without showing it.
    MemoCardDatePopover(const QDate &date, std::function<void(const QDate &day)> onDone, QWidget *parent = nullptr);

    // Builds, places under `anchor` and shows one; it deletes itself when closed.
    static MemoCardDatePopover *open(QWidget *anchor, const QDate &date, std::function<void(const QDate &day)> onDone,
                                     std::function<void()> onDismissed = {});

    QDateEdit *dateEdit() const { return m_dateEdit; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    QAbstractButton *doneButton() const { return m_done; }

Q_SIGNALS:
    void dismissed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void finish();

    std::function<void(const QDate &day)> m_onDone;
    QDateEdit *m_dateEdit;
    QAbstractButton *m_cancel;
    QAbstractButton *m_done;
    bool m_settled = false;
};
