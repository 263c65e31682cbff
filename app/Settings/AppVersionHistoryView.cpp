/*
 * Shows the built-in release notes in a fixed-size dialog, with a header above a scrolling column
 * of cards. The constructor does all the work once: it reads the running version and the entries,
 * and makes one card for each entry. Later only painting happens, with the dialog filling its
 * background and each card drawing a translucent shape over it. For that to show through, the
 * scroll area's own layers must stay unfilled.
 */
#include "Settings/AppVersionHistoryView.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSWidgets.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/AppVersion.h"
#include "Settings/VersionHistoryEntry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One release: version, title and date over its bullets, on a translucent card.
class VersionHistoryCard : public QWidget {
public:
    // Copies what it shows from `entry` into labels, so the entry is not needed after
    // construction.
    VersionHistoryCard(const VersionHistoryEntry &entry, QWidget *parent) : QWidget(parent)
    {
        // Named after its version, so a card can be found among the dialog's children.
        setObjectName(entry.version);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(8);
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        // The labels get the colour as a function, not as a fixed value.
        head->addWidget(new SettingsBlocks::Label(entry.version, DS::Fonts::mono(13, QFont::DemiBold),
                                                &DS::Colors::accent, this));
        QLabel *title =
            new SettingsBlocks::Label(entry.title, DS::Fonts::serif(13, QFont::DemiBold), &DS::Colors::primaryText, this);
        title->setWordWrap(true);
        // The title alone stretches and wraps, so a long one grows downwards and leaves the
        // version and date their width.
        head->addWidget(title, 1);
        head->addWidget(new SettingsBlocks::Label(entry.date, DS::Fonts::mono(11, QFont::Medium),
                                                &DS::Colors::tertiaryText, this),
                        0, Qt::AlignRight | Qt::AlignVCenter);
        layout->addLayout(head);
        auto *items = new QVBoxLayout;
        items->setSpacing(5);
        for (const QString &item : entry.items) {
            auto *row = new QHBoxLayout;
            row->setSpacing(7);
            // Top alignment keeps the bullet beside the first line when the text wraps.
            row->addWidget(new SettingsBlocks::Label(QStringLiteral("•"), DS::Fonts::ui(12), &DS::Colors::tertiaryText, this),
                           0, Qt::AlignTop);
            QLabel *text = new SettingsBlocks::Label(item, DS::Fonts::ui(12), &DS::Colors::secondaryText, this);
            text->setWordWrap(true);
            text->setObjectName(QStringLiteral("versionItem"));
            row->addWidget(text, 1);
            items->addLayout(row);
        }
        layout->addLayout(items);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The inset is half the 0.8 pen width, so the outline stays inside the widget. For a card
        // 100 wide the path runs from 0.4 to 99.6 and the stroke covers 0 to 100.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 10, 10);
        painter.fillPath(shape, DS::Colors::withOpacity(DS::Colors::cardBackground(), 0.82));
        painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::border(), 0.6), 0.8));
        painter.drawPath(shape);
    }
};

} // namespace

// Later changes to the release list or the version do not reach an open dialog, as both are read
// only here.
AppVersionHistoryView::AppVersionHistoryView(QWidget *parent) : QDialog(parent), m_scroll(new QScrollArea(this))
{
    setWindowTitle(QStringLiteral("版本更新"));
    setFixedSize(sheetSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new SettingsBlocks::Label(QStringLiteral("版本更新"), DS::Fonts::serif(18, QFont::DemiBold),
                                              &DS::Colors::primaryText, this));
    QLabel *current = new SettingsBlocks::Label(QStringLiteral("当前版本：") + AppVersion::displayText(), DS::Fonts::mono(12),
                                              &DS::Colors::tertiaryText, this);
    current->setObjectName(QStringLiteral("currentVersion"));
    titles->addWidget(current);
    header->addLayout(titles);
    header->addStretch();
    auto *close = new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::tertiaryText), this);
    close->setSymbol(QStringLiteral("xmark.circle.fill"), 18);
    close->setToolTip(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("closeButton"));
    // Closing ends the dialog as accepted; there is nothing to save or discard.
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(DS::Widgets::separator(this));

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The bar is always present, so the width left for the wrapping text does not depend on how
    // many cards there are.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget() below makes the scroll area its owner.
    auto *column = new QWidget;
    auto *cards = new QVBoxLayout(column);
    cards->setContentsMargins(20, 20, 20, 20);
    cards->setSpacing(14);
    // The order of the built-in list is kept as it is, both on screen and in `m_cards`; nothing
    // sorts it here.
    for (const VersionHistoryEntry &entry : VersionHistoryEntry::builtIn()) {
        auto *card = new VersionHistoryCard(entry, column);
        m_cards.append(card);
        cards->addWidget(card);
    }
    cards->addStretch();
    m_scroll->setWidget(column);
    // Has to come after setWidget(), which turns the column's background filling on. Left on, it
    // would cover the dialog's background behind the translucent cards.
    m_scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
}

// The whole area is painted here, since the header and the scroll area's column leave it visible.
void AppVersionHistoryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Colors::appBackground());
}
