/*
 * Shows either a hint or a scrolling column of chat bubbles and follows the newest one. A change
 * of the log leads to syncBubbles(), which adds bubbles for the new messages, chooses the page and
 * starts the scroll. While m_followLast is set, each change of the scroll range aims that scroll
 * at the new end; the reader's own scrolling clears it until the log grows again.
 */
#include "AI/Views/BeautifyMessageList.h"

#include "AI/Views/BeautifyChatBubble.h"
#include "AI/Views/BeautifyChatModel.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSWidgets.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

BeautifyMessageList::BeautifyMessageList(BeautifyChatModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Room for the hint and a reply or two however many presets show.
    setMinimumSize(160, 140);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    m_emptyState = buildEmptyState();
    m_pages->addWidget(m_emptyState);

    m_scroll = new QScrollArea(m_pages);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(8);
    // The stretch stays the last item: it keeps a few bubbles at the top of a tall view, and
    // syncBubbles() inserts in front of it.
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    // setWidget() turns the filling on; the panel's tint shows through.
    content->setAutoFillBackground(false);
    m_pages->addWidget(m_scroll);

    QScrollBar *bar = m_scroll->verticalScrollBar();
    m_scrollMotion = new DSMotion(m_scroll->viewport());
    m_scrollMotion->setRepaintsOwner(false);
    connect(m_scrollMotion, &DSMotion::valueChanged, bar, [bar](qreal value) { bar->setValue(qRound(value)); });
    // The range also changes when the panel's width does, because the texts wrap anew; a followed
    // end then stays in view.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (m_followLast)
            scrollToLast();
    });
    // The reader's own scrolling wins until the next message.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
        // actionTriggered comes from the reader's actions and not from setValue(), so the motion's
        // own steps do not end the following. Without clearing the flag, the next range change
        // would pull the view back to the end.
        m_followLast = false;
        m_scrollMotion->jumpTo(bar->value());
    });
    connect(&m_model, &BeautifyChatModel::messagesChanged, this, &BeautifyMessageList::syncBubbles);
    // Draws messages the model already holds; for an empty log it selects the hint.
    syncBubbles();
}

QWidget *BeautifyMessageList::buildEmptyState()
{
    auto *state = new QWidget(this);
    auto *column = new QVBoxLayout(state);
    column->setContentsMargins(12, 40, 12, 12);
    column->setSpacing(8);
    column->addWidget(
        DS::Widgets::symbolLabel(QStringLiteral("bubble.left.and.bubble.right"), 20, &DS::Colors::tertiaryText, state),
        0, Qt::AlignHCenter);
    column->addWidget(DS::Widgets::plainLabel(QStringLiteral("告诉 AI 怎么美化"), DS::Fonts::ui(11),
                                              &DS::Colors::tertiaryText, state),
                      0, Qt::AlignHCenter);
    auto *example = DS::Widgets::plainLabel(
        QStringLiteral("例如：美化一下、加个总结、用列表展示"), DS::Fonts::ui(10),
        [] { return DS::Colors::withOpacity(DS::Colors::tertiaryText(), 0.5); }, state);
    example->setWordWrap(true);
    example->setAlignment(Qt::AlignHCenter);
    column->addWidget(example);
    column->addStretch(1);
    return state;
}

void BeautifyMessageList::syncBubbles()
{
    const QList<BeautifyChatMessage> &messages = m_model.chatMessages();
    // Messages are only ever appended; a shorter log is drawn anew.
    if (messages.size() < m_bubbles.size()) {
        // A deleted widget leaves its layout by itself, so only the stretch remains in the column
        // and the loop below rebuilds the bubbles from index 0.
        qDeleteAll(m_bubbles);
        m_bubbles.clear();
    }
    // Taken before the loop, which makes both sizes equal. After a shortened log the bubble list
    // is empty, so any message left counts as growth and scrolls to the end.
    const bool grew = messages.size() > m_bubbles.size();
    QWidget *content = m_scroll->widget();
    // Starts at the first message without a bubble: with two bubbles and three messages only index
    // 2 is built. Existing bubbles are not compared with their messages.
    for (qsizetype i = m_bubbles.size(); i < messages.size(); ++i) {
        auto *bubble = new BeautifyChatBubble(messages[i], content);
        // count() - 1 is the index of the stretch: two bubbles and the stretch make 3, so the new
        // bubble goes in at 2.
        m_column->insertWidget(m_column->count() - 1, bubble);
        m_bubbles.append(bubble);
    }
    m_pages->setCurrentWidget(messages.isEmpty() ? m_emptyState : static_cast<QWidget *>(m_scroll));
    if (grew) {
        m_followLast = true;
        scrollToLast();
    }
}

bool BeautifyMessageList::isScrolling() const
{
    return m_scrollMotion->isRunning();
}

void BeautifyMessageList::scrollToLast()
{
    // The column grows once its new bubble is laid out: a scroll under way turns to the new end.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // An idle motion may hold the end of an earlier scroll, so it first takes the bar's position
    // and starts from what the reader sees. A running one keeps its value and goes on without a
    // jump.
    if (!m_scrollMotion->isRunning())
        m_scrollMotion->jumpTo(bar->value());
    // maximum() is the position that shows the end, not the content's height: 500 pixels of
    // bubbles in a 300-pixel view give 200, and content that fits gives 0.
    m_scrollMotion->animateTo(bar->maximum(), DS::Anims::standard());
}
