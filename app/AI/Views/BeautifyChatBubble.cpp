/*
 * Lays out one chat message as a small role label above a wrapped, rounded text box. Everything is
 * set once in the constructor from the message's role and text, so a changed message needs a new
 * bubble.
 */
#include "AI/Views/BeautifyChatBubble.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BeautifyChatBubble::BeautifyChatBubble(const BeautifyChatMessage &message, QWidget *parent) : QWidget(parent)
{
    const bool user = message.isUser();
    const Qt::Alignment side = user ? Qt::AlignRight : Qt::AlignLeft;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    m_role = DS::Widgets::plainLabel(user ? QStringLiteral("你") : QStringLiteral("AI"), DS::Fonts::ui(10),
                                     &DS::Colors::tertiaryText, this);
    column->addWidget(m_role, 0, side);
    m_text = DS::Widgets::plainLabel(message.text, DS::Fonts::ui(11), &DS::Colors::primaryText, this);
    // The style sheet below selects by this name; changing only one of them loses the fill,
    // padding and text colour.
    m_text->setObjectName(QStringLiteral("bubbleText"));
    m_text->setWordWrap(true);
    DSThemeChange::setStyleSheet(*m_text, [user] {
        const QColor fill = user ? DS::Colors::withOpacity(DS::Colors::accent(), 0.12)
                                 : DS::Colors::withOpacity(DS::Colors::controlBackground(), 0.5);
        return QStringLiteral("QLabel#bubbleText { background: %1; border-radius: 10px; padding: 8px; color: %2; }")
            .arg(fill.name(QColor::HexArgb), DS::Colors::primaryText().name(QColor::HexArgb));
    });
    column->addWidget(m_text, 0, side);
    if (user)
        row->addStretch(1);
    // Stretch 4 against the spacer's 1 gives the column about four fifths of the width: 240 of 300
    // pixels, with 60 left empty opposite the speaker's side.
    row->addLayout(column, 4);
    if (!user)
        row->addStretch(1);
}
