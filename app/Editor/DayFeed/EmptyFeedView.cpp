#include "Editor/DayFeed/EmptyFeedView.h"

#include "DesignSystem/DS.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace {

constexpr int iconSize = 48;
// One breath in and out.
constexpr int breathCycleMs = 4400;

} // namespace

EmptyFeedView::EmptyFeedView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DS::Colors::appBackground());
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title = new PlainLabel(QString(), DS::Fonts::ui(20, QFont::Medium), DS::Colors::secondaryText(), this);
    m_subtitle = new PlainLabel(QString(), DS::Fonts::ui(14), DS::Colors::tertiaryText(), this);
    for (PlainLabel *label : {m_title, m_subtitle}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    column->addLayout(texts);
    column->addStretch(1);

    // A linear clock turned into a slow sine between the two opacities.
    m_breathing.setStartValue(0.0);
    m_breathing.setEndValue(1.0);
    m_breathing.setDuration(breathCycleMs);
    m_breathing.setLoopCount(-1);
    connect(&m_breathing, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double phase = (1.0 - std::cos(2.0 * std::numbers::pi * value.toDouble())) / 2.0;
        m_iconOpacity = restingOpacity + (fullOpacity - restingOpacity) * phase;
        drawIcon();
    });
    bind(std::nullopt);
}

void EmptyFeedView::bind(const std::optional<QString> &searchQuery)
{
    m_isSearch = searchQuery.has_value();
    if (m_isSearch) {
        m_symbol = QStringLiteral("magnifyingglass");
        m_title->setText(QStringLiteral("没有找到“") + *searchQuery + QStringLiteral("”"));
        m_subtitle->setText(QStringLiteral("换个关键词试试，或者清空搜索回到全部笔记"));
    } else {
        m_symbol = QStringLiteral("square.and.pencil");
        m_title->setText(QStringLiteral("还没有笔记"));
        m_subtitle->setText(QStringLiteral("从上方输入框开始，写完按 Ctrl + Return 保存"));
    }
    updateBreathing();
    drawIcon();
}

QString EmptyFeedView::title() const
{
    return m_title->text();
}

QString EmptyFeedView::subtitle() const
{
    return m_subtitle->text();
}

void EmptyFeedView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateBreathing();
}

void EmptyFeedView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateBreathing();
}

void EmptyFeedView::updateBreathing()
{
    const bool breathe = !m_isSearch && isVisible();
    if (breathe && m_breathing.state() != QAbstractAnimation::Running) {
        m_breathing.start();
    } else if (!breathe && m_breathing.state() == QAbstractAnimation::Running) {
        m_breathing.stop();
        m_iconOpacity = restingOpacity;
    }
}

void EmptyFeedView::drawIcon()
{
    const double opacity = m_isSearch ? 1.0 : m_iconOpacity;
    const QColor color = DS::Colors::withOpacity(DS::Colors::accent(), 0.35 * opacity);
    m_icon->setPixmap(DS::Icons::tinted(m_symbol, QSize(iconSize, iconSize), color, devicePixelRatioF()));
}
