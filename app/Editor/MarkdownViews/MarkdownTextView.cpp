#include "Editor/MarkdownViews/MarkdownTextView.h"

#include "Core/Concurrency/Background.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/Markdown/MarkdownBlockParser.h"
#include "Editor/Markdown/MarkdownRenderCache.h"
#include "Editor/MarkdownViews/CopyableCodeBlockView.h"
#include "Editor/MarkdownViews/MarkdownBlockPainter.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"
#include "Editor/MarkdownViews/MarkdownLinkOpener.h"
#include "Editor/MarkdownViews/MarkdownTableView.h"
#include "Editor/MarkdownViews/SidewaysScrollArea.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr int defaultWidth = 600;
// A long body is laid out and given its child widgets this far beyond what is painted.
constexpr int lazyOverscan = 600;
// The boxes of blocks further than this from what is painted are let go.
constexpr int keptBlocks = 200;
} // namespace

MarkdownTextView::MarkdownTextView(const QString &text, const MarkdownRenderOptions &options, QWidget *parent)
    : QWidget(parent), m_text(text), m_options(options), m_scheduler(TimerKit::mainThreadScheduler())
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    rebuild();
    DSThemeChange::onChange(*this, [this] { restyle(); });
}

void MarkdownTextView::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

void MarkdownTextView::setOptions(const MarkdownRenderOptions &options)
{
    if (options == m_options)
        return;
    m_options = options;
    rebuild();
}

void MarkdownTextView::setScheduler(TimerKit::Scheduler scheduler)
{
    m_scheduler = std::move(scheduler);
    rebuild();
}

void MarkdownTextView::rebuild()
{
    const quint64 generation = ++m_parseGeneration;
    // An image is drawn at once, whole: its text is parsed and laid out before.
    if (m_text.size() <= backgroundParseUnits || m_options.isStaticImage) {
        m_parsing = false;
        install(MarkdownBodyLayout::blocksOf(m_text));
        return;
    }
    // A text this long has no place in the shared cache of parsed bodies; its lazy layout is
    // made beside the blocks, off the main thread too.
    m_parsing = true;
    struct Parsed {
        QList<MarkdownBlock> blocks;
        std::shared_ptr<MarkdownLazyBodyLayout> lazy;
    };
    Background::runThen(
        this,
        [text = m_text, options = m_options] {
            MarkdownRenderCache own;
            Parsed parsed{MarkdownBlockParser::displayBlocks(text, own), nullptr};
            if (parsed.blocks.size() > lazyBlockCount)
                parsed.lazy = std::make_shared<MarkdownLazyBodyLayout>(parsed.blocks, options);
            return parsed;
        },
        [this, generation](QFuture<Parsed> parsed) {
            if (generation != m_parseGeneration)
                return;
            m_parsing = false;
            install(parsed.result().blocks, parsed.result().lazy);
        });
}

void MarkdownTextView::install(const QList<MarkdownBlock> &blocks, std::shared_ptr<MarkdownLazyBodyLayout> lazy)
{
    qDeleteAll(m_hosted);
    m_hosted.clear();
    m_releasedDiagrams.clear();
    // Freeing the blocks and boxes of a long body takes longer than a frame.
    if (m_lazy)
        Background::run([dropped = std::exchange(m_lazy, nullptr)] {});
    if (blocks.size() > lazyBlockCount && !m_options.isStaticImage) {
        m_layout = std::make_unique<MarkdownBodyLayout>(QList<MarkdownBlock>(), m_options);
        m_lazy = lazy ? std::move(lazy) : std::make_shared<MarkdownLazyBodyLayout>(blocks, m_options);
        m_paintedFirst = 0;
        m_paintedLast = -1;
        updateGeometry();
        update();
        return;
    }
    m_layout = std::make_unique<MarkdownBodyLayout>(blocks, m_options);
    for (int i = 0; i < blocks.size(); ++i) {
        if (!MarkdownBodyLayout::hostsWidget(blocks.at(i), m_options))
            continue;
        if (blocks.at(i).kind == MarkdownBlock::Kind::Mermaid && !isVisible()) {
            m_releasedDiagrams.insert(i, MarkdownDiagramSeams::initialViewHeight);
            continue;
        }
        QWidget *widget = makeHostedWidget(blocks.at(i));
        m_hosted.insert(i, widget);
        widget->show();
    }
    // A hidden view (a card being built) is laid out when it is shown at its width, not at
    // whatever width its unshown parents have meanwhile.
    if (isVisible())
        placeHostedWidgets();
    else
        m_placePending = true;
    updateGeometry();
    update();
}

QWidget *MarkdownTextView::makeHostedWidget(const MarkdownBlock &block)
{
    switch (block.kind) {
    case MarkdownBlock::Kind::CodeBlock:
        return new CopyableCodeBlockView(block.text, block.language, m_options.baseFontSize, m_scheduler, this);
    case MarkdownBlock::Kind::Table: {
        auto *table = new MarkdownTableView(block.table, m_options);
        if (m_options.isStaticImage) {
            table->setParent(this);
            return table;
        }
        return new SidewaysScrollArea(table, this);
    }
    default: return makeDiagramView(block, MarkdownDiagramSeams::initialViewHeight);
    }
}

QWidget *MarkdownTextView::makeDiagramView(const MarkdownBlock &block, int height)
{
    return MarkdownDiagramSeams::viewFactory()(block.text, height, this);
}

void MarkdownTextView::makeReleasedDiagramViews()
{
    // The seam may have been emptied meanwhile; the next rebuild shows the code then.
    if (m_releasedDiagrams.isEmpty() || !MarkdownDiagramSeams::viewFactory() || m_lazy)
        return;
    for (auto it = m_releasedDiagrams.cbegin(); it != m_releasedDiagrams.cend(); ++it) {
        QWidget *widget = makeDiagramView(m_layout->boxes().at(it.key()).block, it.value());
        m_hosted.insert(it.key(), widget);
        widget->show();
    }
    m_releasedDiagrams.clear();
    if (width() > 0)
        placeHostedWidgets();
}

void MarkdownTextView::releaseDiagramViews()
{
    if (m_lazy) {
        // A long body's child widgets are made again near what is painted.
        qDeleteAll(m_hosted);
        m_hosted.clear();
        return;
    }
    for (auto it = m_hosted.begin(); it != m_hosted.end();) {
        if (m_layout->boxes().at(it.key()).block.kind != MarkdownBlock::Kind::Mermaid) {
            ++it;
            continue;
        }
        // The body keeps its height, so a card kept aside measures as it was drawn.
        m_releasedDiagrams.insert(it.key(), int(std::ceil(hostedHeight(it.key(), width()))));
        it.value()->hide();
        it.value()->deleteLater();
        it = m_hosted.erase(it);
    }
}

double MarkdownTextView::hostedHeight(int blockIndex, double width) const
{
    QWidget *widget = m_hosted.value(blockIndex);
    if (!widget)
        return m_releasedDiagrams.value(blockIndex, 0);
    if (auto *area = qobject_cast<SidewaysScrollArea *>(widget)) {
        auto *table = qobject_cast<MarkdownTableView *>(area->widget());
        table->setContainerWidth(width);
        return area->heightForWidth(int(std::ceil(width)));
    }
    if (auto *table = qobject_cast<MarkdownTableView *>(widget))
        return table->sizeHint().height();
    if (widget->minimumHeight() == widget->maximumHeight())
        return widget->minimumHeight();
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(int(width));
    const int height = widget->sizeHint().height();
    return height > 0 ? height : MarkdownDiagramSeams::initialViewHeight;
}

void MarkdownTextView::layoutTo(double width) const
{
    if (m_lazy) {
        m_lazy->setWidth(width);
        return;
    }
    if (m_layout->width() == width)
        return;
    m_layout->layout(width, [this](int index, double blockWidth) { return hostedHeight(index, blockWidth); });
}

const MarkdownBodyLayout &MarkdownTextView::bodyLayout() const
{
    layoutTo(width());
    return *m_layout;
}

int MarkdownTextView::heightForWidth(int width) const
{
    // A long body keeps its layout at the width it is shown at; other widths are estimated.
    if (m_lazy) {
        if (m_lazy->width() < 0)
            layoutTo(width);
        return int(std::ceil(m_lazy->heightAt(width)));
    }
    layoutTo(width);
    return int(std::ceil(m_layout->height()));
}

QSize MarkdownTextView::sizeHint() const
{
    const int w = width() > 0 ? width() : defaultWidth;
    return QSize(w, heightForWidth(w));
}

void MarkdownTextView::placeHostedWidgets()
{
    m_placePending = false;
    m_tableContainerWidth = width();
    layoutTo(width());
    if (m_lazy) {
        for (auto it = m_hosted.cbegin(); it != m_hosted.cend(); ++it)
            it.value()->setGeometry(
                QRectF(0, m_lazy->top(it.key()), width(), hostedHeight(it.key(), width())).toAlignedRect());
        return;
    }
    const QList<MarkdownBlockBox> &boxes = m_layout->boxes();
    for (auto it = m_hosted.cbegin(); it != m_hosted.cend(); ++it) {
        const QRectF frame = boxes.at(it.key()).frame;
        QWidget *widget = it.value();
        if (qobject_cast<MarkdownTableView *>(widget)) {
            widget->move(frame.topLeft().toPoint());
            continue;
        }
        widget->setGeometry(frame.toAlignedRect());
        if (boxes.at(it.key()).block.kind == MarkdownBlock::Kind::Mermaid) {
            QPainterPath corners;
            corners.addRoundedRect(QRectF(QPointF(0, 0), frame.size()), 6, 6);
            widget->setMask(QRegion(corners.toFillPolygon().toPolygon()));
        }
    }
}

bool MarkdownTextView::event(QEvent *event)
{
    // A diagram view reports its rendered height through updateGeometry().
    if (event->type() == QEvent::LayoutRequest) {
        if (m_lazy) {
            // A child widget's height changed: its block is measured again when next painted.
            for (auto it = m_hosted.cbegin(); it != m_hosted.cend(); ++it)
                m_lazy->forget(it.key());
        } else {
            m_layout->layout(width(), [this](int index, double blockWidth) { return hostedHeight(index, blockWidth); });
        }
        placeHostedWidgets();
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

void MarkdownTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHostedWidgets();
}

void MarkdownTextView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placePending)
        placeHostedWidgets();
    makeReleasedDiagramViews();
}

void MarkdownTextView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window keeps its pages; only a body hidden by the application lets them go.
    if (!event->spontaneous())
        releaseDiagramViews();
}

void MarkdownTextView::restyle()
{
    // The boxes carry the colours they were made in; the child widgets follow the theme
    // themselves and stay, with whatever focus one of them holds.
    if (m_lazy) {
        // Made again where they are painted; their heights stay.
        m_lazy->release(0, -1);
    } else {
        QList<MarkdownBlock> blocks;
        for (const MarkdownBlockBox &box : m_layout->boxes())
            blocks.append(box.block);
        m_layout = std::make_unique<MarkdownBodyLayout>(blocks, m_options);
        if (isVisible())
            placeHostedWidgets();
        else
            m_placePending = true;
    }
    update();
}

void MarkdownTextView::paintEvent(QPaintEvent *event)
{
    layoutTo(width());
    QPainter painter(this);
    // Symbols are rasterised for the device painted on: under QWidget::render into an image
    // that is the image's ratio, not the screen's.
    const qreal ratio = painter.paintEngine()->paintDevice()->devicePixelRatioF();
    if (m_lazy) {
        paintLazily(painter, event->rect(), ratio);
        return;
    }
    for (const MarkdownBlockBox &box : m_layout->boxes())
        MarkdownBlockPainter::paint(painter, box, ratio);
}

void MarkdownTextView::paintLazily(QPainter &painter, const QRect &exposed, qreal ratio)
{
    const auto widgetHeight = [this](int index, double blockWidth) { return hostedHeight(index, blockWidth); };
    const bool moved = m_lazy->layOut(exposed.top() - lazyOverscan, exposed.bottom() + lazyOverscan, widgetHeight);
    const int first = m_lazy->blockAt(exposed.top());
    const int last = m_lazy->blockAt(exposed.bottom());
    for (int i = first; i <= last; ++i) {
        const MarkdownBlockBox *box = m_lazy->box(i);
        if (!box)
            continue;
        painter.save();
        painter.translate(0, m_lazy->top(i));
        MarkdownBlockPainter::paint(painter, *box, ratio);
        painter.restore();
    }
    m_lazy->release(first - keptBlocks, last + keptBlocks);
    m_paintedFirst = m_lazy->blockAt(exposed.top() - lazyOverscan);
    m_paintedLast = m_lazy->blockAt(exposed.bottom() + lazyOverscan);
    // Child widgets and a new height are not set inside a paint: next turn.
    if (!m_syncPending) {
        m_syncPending = true;
        QMetaObject::invokeMethod(this, &MarkdownTextView::syncLazyWidgets, Qt::QueuedConnection);
    }
    if (moved)
        QMetaObject::invokeMethod(
            this,
            [this] {
                updateGeometry();
                update();
            },
            Qt::QueuedConnection);
}

void MarkdownTextView::syncLazyWidgets()
{
    m_syncPending = false;
    if (!m_lazy)
        return;
    for (auto it = m_hosted.begin(); it != m_hosted.end();) {
        if (it.key() >= m_paintedFirst && it.key() <= m_paintedLast) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_hosted.erase(it);
    }
    bool made = false;
    for (int i = m_paintedFirst; i <= m_paintedLast && i < m_lazy->blockCount(); ++i) {
        const MarkdownBlock &block = m_lazy->block(i);
        if (m_hosted.contains(i) || !MarkdownBodyLayout::hostsWidget(block, m_options))
            continue;
        QWidget *widget = makeHostedWidget(block);
        m_hosted.insert(i, widget);
        widget->show();
        // The block takes the widget's height when laid out again.
        m_lazy->forget(i);
        made = true;
    }
    if (made) {
        updateGeometry();
        update();
    }
    placeHostedWidgets();
}

QString MarkdownTextView::linkAt(QPointF point) const
{
    if (m_lazy) {
        const int index = m_lazy->blockAt(point.y());
        const MarkdownBlockBox *box = m_lazy->box(index);
        if (!box || !box->text)
            return {};
        const QPointF local = point - QPointF(0, m_lazy->top(index));
        return box->frame.contains(local) ? box->text->linkAt(local - box->textOrigin) : QString();
    }
    for (const MarkdownBlockBox &box : m_layout->boxes()) {
        if (!box.frame.contains(point) || !box.text)
            continue;
        return box.text->linkAt(point - box.textOrigin);
    }
    return {};
}

void MarkdownTextView::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(linkAt(event->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void MarkdownTextView::mouseReleaseEvent(QMouseEvent *event)
{
    const QString link = event->button() == Qt::LeftButton ? linkAt(event->position()) : QString();
    if (!link.isEmpty()) {
        MarkdownLinkOpener::open(link);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
