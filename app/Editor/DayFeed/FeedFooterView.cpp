/*
 * Ends the feed with a spinner and a loading line, with a load-more button, or with none of them.
 * All three widgets sit in one row from the start and bind() only switches their visibility; a
 * click goes to the controller, and the footer itself changes only when it is bound again.
 */
#include "Editor/DayFeed/FeedFooterView.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>

namespace {

// A capsule in the card colour, tinted with the accent under the pointer.
class LoadMoreStyle : public DSButtonStyle {
public:
    // Only the background depends on the state; font and padding stay fixed, so the button keeps
    // its size under the pointer.
    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override
    {
        DS::ButtonAppearance look;
        look.font = DS::Fonts::ui(11, QFont::Medium);
        look.foreground = DS::Colors::accent();
        look.padding = QMarginsF(14, 8, 14, 8);
        look.cornerRadius = 14;
        look.background = state.hovered ? DS::Colors::withOpacity(DS::Colors::accent(), 0.1)
                                        : DS::Colors::cardBackground();
        return look;
    }
    // A disabled button keeps the card colour even with the pointer over it.
    bool hoverState(bool pointerInside, bool enabled) const override { return pointerInside && enabled; }
};

} // namespace

FeedFooterView::FeedFooterView(DayFeedController &controller, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(8);
    // Turns only while shown.
    m_spinner = new DSSpinner(12, this);
    m_loading = new PlainLabel(QStringLiteral("正在加载笔记..."), DS::Fonts::ui(11), &DS::Colors::tertiaryText, this);
    m_loadMore = new DSButton(std::make_unique<LoadMoreStyle>(), this);
    m_loadMore->setText(QStringLiteral("加载更多"));
    m_loadMore->setCursor(Qt::PointingHandCursor);
    // Equal stretches at both ends keep whichever widgets are visible in the middle.
    row->addStretch(1);
    row->addWidget(m_spinner);
    row->addWidget(m_loading);
    row->addWidget(m_loadMore);
    row->addStretch(1);
    connect(m_loadMore, &DSButton::clicked, &controller, &DayFeedController::loadMore);
}

void FeedFooterView::bind(DayFeedController::Footer footer)
{
    // Loading and more are tested separately, so a footer that is neither hides all three widgets.
    const bool loading = footer == DayFeedController::Footer::loading;
    m_spinner->setVisible(loading);
    m_loading->setVisible(loading);
    // "加载更多" gives way to the loading line: the focus stays in its place.
    DSFocusKeeper::setVisible(*m_loadMore, footer == DayFeedController::Footer::more);
}

QString FeedFooterView::loadingText() const
{
    return m_loading->text();
}

bool FeedFooterView::isLoading() const
{
    // Reads what bind() set, so the answer holds even while the feed is off screen.
    return !m_loading->isHidden();
}
