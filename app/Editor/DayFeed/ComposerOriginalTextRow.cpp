/*
 * Shows the text the model kept from before an AI rewrite, as a small header with a foldable label
 * under it. Clicks change no widget here: the toggle and the chevron both call the model's
 * toggleOriginalText(), the cross calls removeOriginalText(). refresh() copies the model's state
 * into the widgets; the class connects no model signal to it, so it has to be called after the
 * model changes.
 */
#include "Editor/DayFeed/ComposerOriginalTextRow.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSUnfoldBox.h"
#include "DesignSystem/DSWidgets.h"
#include "Editor/DayFeed/ComposerModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ComposerOriginalTextRow::ComposerOriginalTextRow(ComposerModel &model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_toggle(new DSButton(std::make_unique<DSPlainButtonStyle>([] { return DS::Colors::secondaryText(); }), this)),
      m_chevron(new DSButton(std::make_unique<DSPlainButtonStyle>([] { return DS::Colors::tertiaryText(); }), this)),
      m_remove(new DSButton(std::make_unique<DSPlainButtonStyle>([] { return DS::Colors::tertiaryText(); }), this)),
      m_text(new QLabel(this))
{
    QLabel *symbol = DS::Widgets::symbolLabel(QStringLiteral("doc.text"), 11, &DS::Colors::secondaryText, this);
    m_toggle->setText(QStringLiteral("查看原文"));
    m_toggle->setFont(DS::Fonts::ui(11));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_remove->setSymbol(QStringLiteral("xmark.circle.fill"), 11);
    m_remove->setToolTip(QStringLiteral("移除原文"));
    m_remove->setCursor(Qt::PointingHandCursor);

    m_text->setFont(DS::Fonts::ui(11));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setContentsMargins(8, 8, 8, 8);
    m_text->setAutoFillBackground(false);
    // The colours are looked up inside the lambda, so each run takes those in force at that
    // moment. HexArgb keeps the alpha; a plain name() would drop it and paint the half-transparent
    // background solid.
    DSThemeChange::setStyleSheet(*m_text, [] {
        return QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; }")
            .arg(DS::Colors::tertiaryText().name(QColor::HexArgb),
                 DS::Colors::withOpacity(DS::Colors::controlBackground(), 0.5).name(QColor::HexArgb));
    });

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    header->addWidget(symbol);
    header->addWidget(m_toggle);
    header->addWidget(m_chevron);
    header->addStretch(1);
    header->addWidget(m_remove);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    column->addLayout(header);
    m_fold = new DSUnfoldBox(m_text, this);
    m_fold->setOpenAtOnce(false);
    column->addWidget(m_fold);

    connect(m_toggle, &QAbstractButton::clicked, &model, &ComposerModel::toggleOriginalText);
    connect(m_chevron, &QAbstractButton::clicked, &model, &ComposerModel::toggleOriginalText);
    connect(m_remove, &QAbstractButton::clicked, &model, &ComposerModel::removeOriginalText);
    // Comes last because refresh() uses m_fold, which is set in the body above and not in the
    // initialiser list.
    refresh();
}

void ComposerOriginalTextRow::refresh()
{
    const std::optional<QString> &kept = m_model.originalTextBeforeAI();
    // Its cross removes the text, and the row with it: the focus stays in its place.
    DSFocusKeeper::setVisible(*this, kept.has_value());
    if (!kept) {
        // Removing the text folds nothing: it simply goes.
        if (m_fold->isOpen())
            m_fold->setOpenAtOnce(false);
        // Everything below reads *kept, which must not be dereferenced while it is empty.
        return;
    }
    const bool unfolded = m_model.showOriginalText();
    // The chevron says which way the next click folds.
    m_chevron->setSymbol(unfolded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 10);
    // The text goes in before the fold is opened, so the unfolding starts with the label already
    // holding what it is to show.
    m_text->setText(*kept);
    m_fold->setOpen(unfolded, DS::Anims::expand());
}
