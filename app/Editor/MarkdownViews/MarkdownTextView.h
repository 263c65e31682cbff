#pragma once

#include "Core/Extensions/TimerKit.h"
#include "DesignSystem/DSTheme.h"
#include "Editor/MarkdownViews/MarkdownBodyLayout.h"
#include "Editor/MarkdownViews/MarkdownRenderOptions.h"

#include <QHash>
#include <QWidget>
#include <memory>

// The read-only renderer of a memo body, drawn wherever a body is shown. Text blocks,
// quotes, callouts and rules are painted from the layout model; code blocks, tables and
// diagram views are child widgets placed where the model puts them. Its height follows its
// width. Only web and mail links open when clicked. Diagram views, each a web page, exist
// only while the body is shown: hidden (a feed card kept aside, a page switched away) it
// releases them and keeps their heights, and makes them anew when shown again.
class MarkdownTextView : public QWidget {
    Q_OBJECT

public:
    explicit MarkdownTextView(const QString &text = QString(), const MarkdownRenderOptions &options = {},
                              QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setOptions(const MarkdownRenderOptions &options);
    const MarkdownRenderOptions &options() const { return m_options; }
    // The scheduler of the code blocks' copy feedback (the main-thread timer by default).
    void setScheduler(TimerKit::Scheduler scheduler);

    // The layout for the view's current width.
    const MarkdownBodyLayout &bodyLayout() const;
    // The width of the drawn column as last measured; 0 before the view has a width.
    double tableContainerWidth() const { return m_tableContainerWidth; }
    // The child widget drawing a block (code view, table or its scroll area, diagram view).
    QWidget *hostedWidget(int blockIndex) const { return m_hosted.value(blockIndex); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuild();
    QWidget *makeHostedWidget(const MarkdownBlock &block);
    QWidget *makeDiagramView(const MarkdownBlock &block, int height);
    void makeReleasedDiagramViews();
    void releaseDiagramViews();
    double hostedHeight(int blockIndex, double width) const;
    void layoutTo(double width) const;
    void placeHostedWidgets();
    void followThemeChange();
    QString linkAt(QPointF point) const;

    QString m_text;
    MarkdownRenderOptions m_options;
    TimerKit::Scheduler m_scheduler;
    DS::Theme m_theme = DS::Theme::current();
    double m_tableContainerWidth = 0;
    mutable std::unique_ptr<MarkdownBodyLayout> m_layout;
    QHash<int, QWidget *> m_hosted;
    // Diagram blocks without a view while the body is hidden: block index -> height to keep.
    QHash<int, int> m_releasedDiagrams;
};
