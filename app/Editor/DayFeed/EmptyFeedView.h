#pragma once

#include <QVariantAnimation>
#include <QWidget>

class PlainLabel;
class QLabel;

// What the feed shows while the timeline holds no memo: a search that found nothing, or a
// journal without memos yet, whose pencil breathes slowly while it is on screen.
class EmptyFeedView : public QWidget {
    Q_OBJECT
public:
    static constexpr double restingOpacity = 0.25;
    static constexpr double fullOpacity = 0.55;

    explicit EmptyFeedView(QWidget *parent = nullptr);

    // No query: the empty journal.
    void bind(const std::optional<QString> &searchQuery);

    QString title() const;
    QString subtitle() const;
    QString symbol() const { return m_symbol; }
    bool isBreathing() const { return m_breathing.state() == QAbstractAnimation::Running; }
    double iconOpacity() const { return m_iconOpacity; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateBreathing();
    void drawIcon();

    QLabel *m_icon;
    PlainLabel *m_title;
    PlainLabel *m_subtitle;
    QString m_symbol;
    bool m_isSearch = false;
    double m_iconOpacity = restingOpacity;
    QVariantAnimation m_breathing;
};
