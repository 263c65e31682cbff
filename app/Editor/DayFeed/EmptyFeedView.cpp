/*
 * Centres a symbol, a title and a subtitle in the column and switches all three on one optional
 * value. The constructor makes the labels empty and then binds no query, so the view is complete
 * before a caller binds it; each later bind replaces every part, leaving nothing of the former
 * state.
 */
#include "Editor/DayFeed/EmptyFeedView.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/DayFeed/EmptyFeedSymbol.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QVBoxLayout>

EmptyFeedView::EmptyFeedView(QWidget *parent) : QWidget(parent)
{
    // Filling paints the palette's Window colour, which the next line ties to the theme's
    // background.
    setAutoFillBackground(true);
    DSThemeChange::setColor(*this, QPalette::Window, &DS::Colors::appBackground);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->addStretch(1);
    m_icon = new EmptyFeedSymbol(this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title = new PlainLabel(QString(), DS::Fonts::ui(20, QFont::Medium), &DS::Colors::secondaryText, this);
    m_subtitle = new PlainLabel(QString(), DS::Fonts::ui(14), &DS::Colors::tertiaryText, this);
    for (PlainLabel *label : {m_title, m_subtitle}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    column->addLayout(texts);
    column->addStretch(1);

    bind(std::nullopt);
}

void EmptyFeedView::bind(const std::optional<QString> &searchQuery)
{
    // The presence of a query decides, not its text: an empty string still counts as a search.
    if (searchQuery) {
        m_icon->setSymbol(QStringLiteral("magnifyingglass"), false);
        m_title->setText(QStringLiteral("没有找到“") + *searchQuery + QStringLiteral("”"));
        m_subtitle->setText(QStringLiteral("换个关键词试试，或者清空搜索回到全部笔记"));
    } else {
        // Binding this state again does not restart the breath, as setSymbol() returns early for
        // an unchanged symbol.
        m_icon->setSymbol(QStringLiteral("square.and.pencil"), true);
        m_title->setText(QStringLiteral("还没有笔记"));
        m_subtitle->setText(QStringLiteral("从上方输入框开始，写完按 Ctrl + Return 保存"));
    }
}

QString EmptyFeedView::title() const
{
    return m_title->text();
}

QString EmptyFeedView::subtitle() const
{
    return m_subtitle->text();
}

QString EmptyFeedView::symbol() const
{
    return m_icon->symbol();
}

bool EmptyFeedView::isBreathing() const
{
    return m_icon->isBreathing();
}
