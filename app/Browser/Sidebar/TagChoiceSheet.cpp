/*
 * Builds the emoji sheet and the colour sheet from one constructor. Each factory function turns
 * its preset list into grid cells and adds a Design with the width, texts and column layout. The
 * constructor stacks title, tag, grid and buttons, and routes every click into one signal carrying
 * an optional value. No dialog result is set, so a presenter has to listen to that signal.
 */
#include "Browser/Sidebar/TagChoiceSheet.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int sheetSpacing = 12;
constexpr int sheetPadding = 20;

// The colour travels as a plain function pointer, so a caller hands over a function such as those
// of DS::Colors, not a colour value.
QLabel *label(const QString &text, const QFont &font, QColor (*color)(), QWidget *parent)
{
    QLabel *result = DS::Widgets::plainLabel(text, font, color, parent);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

} // namespace

const QList<QString> &TagChoiceSheet::emojis()
{
    // Built on the first call and kept, so the returned reference stays valid. The grid marks a
    // cell by exact text: after a change to an entry, a tag stored with the old text opens the
    // sheet with no cell marked.
    static const QList<QString> list = {
        QStringLiteral("\U0001F4DA"), QStringLiteral("\U0001F4A1"), QStringLiteral("\U0001F3AF"),
        QStringLiteral("\U0001F4DD"), QStringLiteral("\U0001F516"), QStringLiteral("\U0001F4CC"),
        QStringLiteral("\U0001F3F7\uFE0F"), QStringLiteral("\u2B50"), QStringLiteral("\U0001F525"),
        QStringLiteral("\U0001F48E"), QStringLiteral("\U0001F3A8"), QStringLiteral("\U0001F3B5"),
        QStringLiteral("\U0001F4F7"), QStringLiteral("\u2708\uFE0F"), QStringLiteral("\U0001F3E0"),
        QStringLiteral("\U0001F4BC"), QStringLiteral("\U0001F9E0"), QStringLiteral("\u2764\uFE0F"),
        QStringLiteral("\U0001F31F"), QStringLiteral("\U0001F680"), QStringLiteral("\U0001F3AE"),
        QStringLiteral("\u2615"), QStringLiteral("\U0001F355"), QStringLiteral("\U0001F308"),
        QStringLiteral("\U0001F4D6"), QStringLiteral("\u270D\uFE0F"), QStringLiteral("\U0001F3AC"),
        QStringLiteral("\U0001F4F1"), QStringLiteral("\U0001F4BB"), QStringLiteral("\U0001F393"),
        QStringLiteral("\U0001F3CB\uFE0F"), QStringLiteral("\U0001F33F"),
    };
    return list;
}

const QList<TagChoiceSheet::ColorPreset> &TagChoiceSheet::colorPresets()
{
    // The digits must equal a stored colour character for character for its swatch to be marked.
    // Within the sheet the name serves only as the tooltip.
    static const QList<ColorPreset> list = {
        {QStringLiteral("蓝色"), QStringLiteral("007AFF")}, {QStringLiteral("红色"), QStringLiteral("FF3B30")},
        {QStringLiteral("橙色"), QStringLiteral("FF9500")}, {QStringLiteral("黄色"), QStringLiteral("FFCC00")},
        {QStringLiteral("绿色"), QStringLiteral("34C759")}, {QStringLiteral("紫色"), QStringLiteral("AF52DE")},
        {QStringLiteral("粉色"), QStringLiteral("FF2D55")}, {QStringLiteral("灰色"), QStringLiteral("8E8E93")},
    };
    return list;
}

TagChoiceSheet *TagChoiceSheet::emojiSheet(const QString &tag, const std::optional<QString> &currentEmoji,
                                           QWidget *parent)
{
    QList<TagChoiceGrid::Cell> cells;
    for (const QString &emoji : emojis())
        cells.append({emoji, {}});
    // Eight columns need 330 points, more than the 300 inside the frame: the grid keeps
    // its width and stays centred over the padding.
    const Design design{340, QStringLiteral("设置图标"), QStringLiteral("清除图标"), TagChoiceGrid::Style::emoji,
                        {8, 36, 6, 6}};
    return new TagChoiceSheet(design, tag, cells, currentEmoji, parent);
}

TagChoiceSheet *TagChoiceSheet::colorSheet(const QString &tag, const std::optional<QString> &currentColor,
                                           QWidget *parent)
{
    QList<TagChoiceGrid::Cell> cells;
    for (const ColorPreset &preset : colorPresets())
        cells.append({preset.hex, preset.name});
    // Four columns take 4 * 36 + 3 * 8 = 168, which fits between the full paddings of a 220 wide
    // sheet (180); the eight presets fill two rows.
    const Design design{220, QStringLiteral("设置颜色"), QStringLiteral("清除颜色"), TagChoiceGrid::Style::color,
                        {4, 36, 8, 8}};
    return new TagChoiceSheet(design, tag, cells, currentColor, parent);
}

TagChoiceSheet::TagChoiceSheet(const Design &design, const QString &tag, QList<TagChoiceGrid::Cell> cells,
                               const std::optional<QString> &current, QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(design.title);
    DS::Widgets::useSheetColors(this);

    m_grid = new TagChoiceGrid(design.style, std::move(cells), design.layout, current, this);
    // A grid wider than the frame's inside reaches into the side padding, centred.
    const int sidePadding = std::clamp((design.width - m_grid->sizeHint().width()) / 2, 0, sheetPadding);
    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(sheetSpacing);
    stack->setContentsMargins(sidePadding, sheetPadding, sidePadding, sheetPadding);
    stack->addWidget(label(design.title, DS::Fonts::ui(14, QFont::DemiBold), &DS::Colors::primaryText, this));
    QLabel *subtitle = label(tag, DS::Fonts::ui(13), &DS::Colors::secondaryText, this);
    // A long tag wraps instead of widening the sheet, which makes the needed height depend on the
    // width.
    subtitle->setWordWrap(true);
    stack->addWidget(subtitle);

    stack->addWidget(m_grid, 0, Qt::AlignHCenter);
    connect(m_grid, &TagChoiceGrid::chosen, this, [this](const QString &value) { Q_EMIT selected(value); });

    // Tests whether a value is present, not what it is: without one there is nothing to clear, and
    // m_clearButton stays null.
    if (current) {
        m_clearButton = new QPushButton(design.clearText, this);
        m_clearButton->setFont(DS::Fonts::ui(11));
        m_clearButton->setFlat(true);
        // No default of the sheet: Return clears only once the user has gone to it.
        DSFocusKeeper::pressOnOwnReturnOnly(*m_clearButton);
        stack->addWidget(m_clearButton, 0, Qt::AlignHCenter);
        // An empty optional is the answer for "remove the value", distinct from closing, which
        // sends the opening value again.
        connect(m_clearButton, &QPushButton::clicked, this, [this] { Q_EMIT selected(std::nullopt); });
    }
    m_closeButton = new QPushButton(QStringLiteral("关闭"), this);
    DSFocusKeeper::pressOnOwnReturnOnly(*m_closeButton);
    stack->addWidget(m_closeButton, 0, Qt::AlignHCenter);
    // The lambda holds its own copy of the value; the constructor's reference may be gone by the
    // time of the click.
    connect(m_closeButton, &QPushButton::clicked, this, [this, current] { Q_EMIT selected(current); });
    // The sheet opens on "关闭", not on the first control of its chain, the clear button.
    m_closeButton->setFocus(Qt::OtherFocusReason);

    // Only the width is fixed by the design; the height is what the stack needs at it.
    setFixedWidth(design.width);
    // Has to come after the last widget is added. With the wrapping tag label the stack reports a
    // height for this width; its plain size hint could assume another width and cut off or pad the
    // rows.
    setFixedHeight(stack->hasHeightForWidth() ? stack->heightForWidth(design.width) : stack->sizeHint().height());
}
