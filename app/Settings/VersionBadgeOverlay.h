#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class VersionBadge;

// Keeps the version badge over the bottom-left corner of a host widget (12 from the left,
// 10 from the bottom) and above every child the host gains later, such as the window
// content rebuilt for a new theme. A press opens the release notes, window-modal.
class VersionBadgeOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr int leftInset = 12;
    static constexpr int bottomInset = 10;

    explicit VersionBadgeOverlay(QWidget *host);

    // The band along the host's bottom edge the badge takes, with a little air above it:
    // what lies beneath it keeps this much clear, or a click meant for it opens the notes.
    static int reservedHeight();

    VersionBadge *badge() const { return m_badge; }
    // The release notes the badge opened last; none before.
    QWidget *openedNotes() const { return m_notes; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void openNotes();

    QWidget *m_host;
    VersionBadge *m_badge;
    QPointer<QWidget> m_notes;
};
