#pragma once

#include <QWidget>

// The line that shows where a dragged composer edge would land, with its badge ("约 4 行",
// "最小", "最大") at the trailing end; an overlay over the window that lets the mouse pass.
class ComposerResizePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int overlayHeight = 24;

    explicit ComposerResizePreview(QWidget *window);

    // Lays the line at `lineY` across `left`..`left + width` of the window.
    void place(int left, int lineY, int width);
    void setBadge(const QString &text, bool atBoundary);
    QString badgeText() const { return m_badgeText; }
    bool isAtBoundary() const { return m_atBoundary; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_badgeText;
    bool m_atBoundary = false;
};
