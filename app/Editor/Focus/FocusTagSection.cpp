/*
 * Shows the tags as a row of chips that scrolls sideways, above a field and button for adding one.
 * The section changes no tags itself: it emits requests to add or remove, and the new list comes
 * in through setTags(), which rebuilds the chips when something differs. The keyboard focus is
 * carried over such a rebuild. The add button follows the field's text, whether typed or set by
 * code.
 */
#include "Editor/Focus/FocusTagSection.h"

#include "Core/Extensions/ColorCode.h"
#include "Core/TagUtilities.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "Editor/Focus/FocusSectionTitle.h"
#include "Editor/Focus/FocusTagChip.h"
#include "Editor/MarkdownViews/SidewaysScrollArea.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

FocusTagSection::FocusTagSection(QWidget *parent)
    : QWidget(parent), m_chipRow(new QWidget), m_chipLayout(new QHBoxLayout(m_chipRow)), m_field(new QLineEdit(this)),
      m_add(new DSButton(std::make_unique<DSToolbarButtonStyle>(false), this))
{
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(6);
    // The row always takes its layout's size hint, so it grows with its chips and the scroll area
    // has something to scroll.
    m_chipLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_chipRow->setAutoFillBackground(false);
    m_chipArea = new SidewaysScrollArea(m_chipRow, this);
    m_chipArea->hide();

    m_field->setPlaceholderText(QStringLiteral("添加标签，如 日记/阅读"));
    m_add->setSymbol(QStringLiteral("plus"), 12);
    m_add->setToolTip(QStringLiteral("添加标签"));
    // textEdited fires for the user's typing and not for setText(), so text set through
    // setNewTagText() is not reported back.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        refreshAddButton();
        Q_EMIT newTagTextEdited(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &FocusTagSection::addRequested);
    connect(m_add, &QAbstractButton::clicked, this, &FocusTagSection::addRequested);
    DSFocusKeeper::servesField(*m_add, *m_field);

    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(6);
    addRow->addWidget(m_field, 1);
    addRow->addWidget(m_add);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new FocusSectionTitle(QStringLiteral("标签"), this));
    column->addWidget(m_chipArea);
    column->addLayout(addRow);
    setTags({}, {}, 12);
}

// Falls back to the accent colour both when the tag has no entry and when its entry cannot be read
// as a colour.
QColor FocusTagSection::chipColor(const QString &tag, const QMap<QString, QString> &tagColors)
{
    const auto entry = tagColors.constFind(tag);
    if (entry != tagColors.constEnd()) {
        if (const std::optional<QColor> color = ColorCode::fromHexLenient(*entry))
            return *color;
    }
    return DS::Colors::accent();
}

void FocusTagSection::setTags(const QStringList &tags, const QMap<QString, QString> &tagColors, qreal fontSize)
{
    // Unchanged input keeps the present chips and their focus. m_built lets the constructor's
    // first call through, whatever the fields hold then.
    if (m_built && tags == m_tags && tagColors == m_tagColors && fontSize == m_fontSize)
        return;
    m_built = true;
    m_fontSize = fontSize;
    m_field->setFont(DS::Fonts::ui(fontSize));
    m_tags = tags;
    m_tagColors = tagColors;
    // The old chips must be listed before new ones are made, since chips() finds every chip under
    // the row.
    const QList<FocusTagChip *> old = chips();
    const auto focused = std::find_if(old.cbegin(), old.cend(), [](const FocusTagChip *chip) {
        // The window's focus widget is compared because it is remembered even while the window is
        // not active.
        return chip->removeButton() == chip->window()->focusWidget();
    });
    QList<FocusTagChip *> made;
    for (const QString &tag : tags) {
        // The function holds its own copies of the tag and the colour map, so it does not depend
        // on the arguments after this call.
        auto *chip = new FocusTagChip(
            tag, [tag, tagColors] { return chipColor(tag, tagColors); }, fontSize, m_chipRow);
        made.append(chip);
        connect(chip, &FocusTagChip::removeRequested, this, &FocusTagSection::removeRequested);
        m_chipLayout->addWidget(chip);
        // A child made after its parent showed stays hidden, and the row would measure
        // without it, until it is shown.
        chip->show();
    }
    // The focus moves on before the old chips are deleted, while the chip that holds it still
    // exists.
    if (focused != old.cend())
        passFocusOn((*focused)->tag(), int(focused - old.cbegin()), made);
    qDeleteAll(old);
    m_chipArea->setVisible(!tags.isEmpty());
    // Lays the row out now, so that the area is measured with the new chips and not with the
    // former size.
    m_chipLayout->activate();
    m_chipArea->updateGeometry();
}

void FocusTagSection::passFocusOn(const QString &tag, int place, const QList<FocusTagChip *> &made)
{
    // Its tag's new chip, else the chip now in its place, the one before it when it was the
    // last, else the field.
    const auto same =
        std::find_if(made.cbegin(), made.cend(), [&tag](const FocusTagChip *chip) { return chip->tag() == tag; });
    QWidget *heir = m_field;
    if (same != made.cend())
        heir = (*same)->removeButton();
    else if (!made.isEmpty())
        heir = made.at(std::min(place, int(made.size()) - 1))->removeButton();
    heir->setFocus(Qt::OtherFocusReason);
}

void FocusTagSection::setNewTagText(const QString &text)
{
    // Setting equal text again would still move the cursor to the end and clear the undo history
    // while the user types.
    if (m_field->text() != text)
        m_field->setText(text);
    // setText() does not emit textEdited, so the button is brought up to date here.
    refreshAddButton();
}

QList<FocusTagChip *> FocusTagSection::chips() const
{
    return m_chipRow->findChildren<FocusTagChip *>(Qt::FindDirectChildrenOnly);
}

void FocusTagSection::refreshAddButton()
{
    // Off once its tag is added and the field emptied: the focus stays in its place.
    DSFocusKeeper::setEnabled(*m_add, TagUtilities::cleanTag(m_field->text()).has_value());
}
