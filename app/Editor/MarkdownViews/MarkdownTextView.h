#pragma once

#include "Core/Extensions/TimerKit.h"
#include "DesignSystem/DSPaintedButtons.h"
#include "Editor/MarkdownViews/MarkdownBodyLayout.h"
#include "Editor/MarkdownViews/MarkdownLazyBodyLayout.h"
#include "Editor/MarkdownViews/MarkdownRenderOptions.h"

#include <QHash>
#include <QWidget>
#include <memory>

// The read-only renderer of a memo body, drawn wherever a body is shown. Text blocks,
// quotes, callouts and rules are painted from the layout model; code blocks, tables and
// diagram views are child widgets placed where the model puts them. Its height follows its
// width. Only web and mail links open when clicked: they are its buttons. Diagram views,
// each a web page, exist only while the body is shown: hidden (a feed card kept aside, a
// page switched away) it releases them and keeps their heights, and makes them anew when
// shown again.
//
// A long body (an expanded memo of megabytes) is parsed on the worker pool, the view keeping
// what it showed until the blocks are in, and laid out only where it is painted
// (MarkdownLazyBodyLayout): blocks elsewhere count with an estimated height, and their child
// widgets exist only near what is painted.
class MarkdownTextView : public QWidget, public DSPaintedButtons {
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

    // Texts longer than this are parsed on the worker pool (not for a static image).
    static constexpr qsizetype backgroundParseUnits = 128 * 1024;
    // Bodies of more blocks than this are laid out only where they are painted (not for a
    // static image, which is drawn whole).
    static constexpr qsizetype lazyBlockCount = 256;

    // The layout for the view's current width; the eager layout of a body not laid out lazily.
    const MarkdownBodyLayout &bodyLayout() const;
    // The layout of a long body; null for a short one.
    const MarkdownLazyBodyLayout *lazyLayout() const { return m_lazy.get(); }
    // The text's blocks are not in yet (a long text is being parsed).
    bool isParsing() const { return m_parsing; }
    // The width of the drawn column as last measured; 0 before the view has a width.
    double tableContainerWidth() const { return m_tableContainerWidth; }
    // The child widget drawing a block (code view, table or its scroll area, diagram view).
    QWidget *hostedWidget(int blockIndex) const { return m_hosted.value(blockIndex); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    bool hasButtonAt(const QPoint &point) const override { return !linkAt(point).isEmpty(); }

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
    // Takes the blocks of the text and builds the layout and child widgets for them; a long
    // body's lazy layout when it was made already.
    void install(const QList<MarkdownBlock> &blocks, std::shared_ptr<MarkdownLazyBodyLayout> lazy = nullptr);
    // A long body: lays out and paints what `exposed` shows, and asks for the child widgets
    // near it.
    void paintLazily(QPainter &painter, const QRect &exposed, qreal ratio);
    // The child widgets of a long body's blocks near what was last painted, and no others.
    void syncLazyWidgets();
    QWidget *makeHostedWidget(const MarkdownBlock &block);
    QWidget *makeDiagramView(const MarkdownBlock &block, int height);
    void makeReleasedDiagramViews();
    void releaseDiagramViews();
    double hostedHeight(int blockIndex, double width) const;
    void layoutTo(double width) const;
    void placeHostedWidgets();
    // Lays the body out again in the colours of the theme in force.
    void restyle();
    QString linkAt(QPointF point) const;

    QString m_text;
    MarkdownRenderOptions m_options;
    TimerKit::Scheduler m_scheduler;
    double m_tableContainerWidth = 0;
    mutable std::unique_ptr<MarkdownBodyLayout> m_layout;
    std::shared_ptr<MarkdownLazyBodyLayout> m_lazy;
    // The blocks last painted of a long body, first and last.
    int m_paintedFirst = 0;
    int m_paintedLast = -1;
    bool m_syncPending = false;
    // Hidden when its blocks came in: the child widgets are placed when it is shown.
    bool m_placePending = false;
    bool m_parsing = false;
    // Raised by every parse started; an older parse's blocks are dropped.
    quint64 m_parseGeneration = 0;
    QHash<int, QWidget *> m_hosted;
    // Diagram blocks without a view while the body is hidden: block index -> height to keep.
    QHash<int, int> m_releasedDiagrams;
};
