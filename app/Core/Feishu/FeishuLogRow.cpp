/*
 * Lays out one log entry as a row: an arrow at the left, and beside it a column with sender and
 * time above the message text. The direction picks the arrow, the sender name and their shared
 * colour. The constructor builds everything once, and the row offers no way to change the entry
 * afterwards.
 */
#include "Core/Feishu/FeishuLogRow.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

FeishuLogRow::FeishuLogRow(const FeishuLogEntry &entry, const QString &timeText, QWidget *parent) : QWidget(parent)
{
    using DS::Widgets::plainLabel;
    const bool incoming = entry.direction == FeishuLogEntry::Direction::incoming;
    // A pointer to the colour function, not a colour, because that is what plainLabel is given for
    // each label here.
    QColor (*const tint)() = incoming ? &DS::Colors::accent : &DS::Colors::success;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);

    m_arrow = plainLabel(incoming ? QStringLiteral("→") : QStringLiteral("←"), DS::Fonts::mono(12, QFont::Bold), tint, this);
    // A fixed width lines up the text of all rows: it starts 40 pixels in, from 16 of margin, 14
    // of arrow and 10 of spacing.
    m_arrow->setFixedWidth(14);
    m_arrow->setContentsMargins(0, 1, 0, 0);
    m_arrow->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(m_arrow, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    m_sender = plainLabel(incoming ? QStringLiteral("我") : QStringLiteral("机器人"), DS::Fonts::ui(11, QFont::Medium), tint, this);
    m_time = plainLabel(timeText, DS::Fonts::mono(10), &DS::Colors::tertiaryText, this);
    line->addWidget(m_sender, 0, Qt::AlignVCenter);
    line->addWidget(m_time, 0, Qt::AlignVCenter);
    // Takes up the spare width so that sender and time stay together at the left.
    line->addStretch(1);
    column->addLayout(line);

    m_text = plainLabel(entry.text, DS::Fonts::ui(13), &DS::Colors::primaryText, this);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setCursor(Qt::IBeamCursor);
    // The row's width comes from the page, never from a long unbroken word (which is
    // clipped at the page's edge rather than widening every row).
    m_text->setMinimumWidth(1);
    column->addWidget(m_text);
    // The column takes all width the arrow leaves; adding it here also gives the nested layout its
    // owner.
    row->addLayout(column, 1);
}

void FeishuLogRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painted before the child labels, so they appear on top; at half opacity, whatever lies
    // behind the row shows through.
    painter.fillRect(rect(), DS::Colors::withOpacity(DS::Colors::cardBackground(), 0.5));
}
