/*
 * Lays out a fixed-width panel with one self-painted, clickable row for each entry of
 * ComposerAIActions::all(), and reports the chosen entry through a signal. The constructor builds
 * the whole panel once and fills m_rows in the order of all(); row() relies on that order to turn
 * an action back into its button. The error label at the foot starts hidden and changes only
 * through setError().
 */
#include "Editor/DayFeed/ComposerAIPopover.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSPopupPlacement.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One action: its symbol in the accent colour, the title over the subtitle.
class AIActionRow : public QAbstractButton {
public:
    AIActionRow(const ComposerAIActions::Presentation &look, QWidget *parent) : QAbstractButton(parent), m_look(look)
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves; without it the underMouse()
        // tint in paintEvent() could go stale.
        setAttribute(Qt::WA_Hover);
        setText(look.title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The width is the panel less its two side margins of 12: 300 - 24 = 276. The height is both
    // text lines, 1 between them and 4 above and below. paintEvent() places the text by the same
    // numbers, so change them together.
    QSize sizeHint() const override
    {
        const QFontMetrics title(DS::Fonts::ui(13));
        const QFontMetrics subtitle(DS::Fonts::ui(10));
        return {ComposerAIPopover::panelWidth - 24, title.height() + 1 + subtitle.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        using namespace DS::Colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            painter.fillRect(rect(), withOpacity(accent(), isDown() ? 0.14 : 0.08));
        const int left = 6;
        const QSize symbol(15, 15);
        // Centres the symbol in a column 20 wide: x is 6 + (20 - 15) / 2 = 8 in whole numbers, and
        // the text starts at 6 + 20 + 10 = 36.
        painter.drawPixmap(QPoint(left + (20 - symbol.width()) / 2, (height() - symbol.height()) / 2),
                           DS::Icons::tinted(m_look.symbol, symbol, accent(), devicePixelRatioF()));
        const QFont titleFont = DS::Fonts::ui(13);
        const QFont subtitleFont = DS::Fonts::ui(10);
        const int textLeft = left + 20 + 10;
        const int titleHeight = QFontMetrics(titleFont).height();
        painter.setFont(titleFont);
        painter.setPen(primaryText());
        painter.drawText(QRect(textLeft, 4, width() - textLeft, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         m_look.title);
        painter.setFont(subtitleFont);
        painter.setPen(tertiaryText());
        painter.drawText(QRect(textLeft, 4 + titleHeight + 1, width() - textLeft, QFontMetrics(subtitleFont).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_look.subtitle);
    }

private:
    ComposerAIActions::Presentation m_look;
};

QLabel *textLabel(const QString &text, const QFont &font, QColor (*color)(), QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    DSThemeChange::setColor(*label, QPalette::WindowText, color);
    return label;
}

} // namespace

ComposerAIPopover::ComposerAIPopover(QWidget *anchor) : ComposerPopover(anchor)
{
    body()->setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto *header = new QVBoxLayout;
    header->setSpacing(3);
    header->addWidget(textLabel(QStringLiteral("AI 写作辅助"), DS::Fonts::serif(14, QFont::DemiBold),
                                &DS::Colors::primaryText, this));
    header->addWidget(textLabel(QStringLiteral("先处理当前输入框内容。替换类动作会保留原文，可在输入框下方查看。"),
                                DS::Fonts::ui(11), &DS::Colors::tertiaryText, this));
    column->addLayout(header);

    for (ComposerAIAction action : ComposerAIActions::all()) {
        // One line parts the header from the rows, the other the rewriting actions from those that
        // follow.
        if (action == ComposerAIAction::organize || action == ComposerAIAction::summarize)
            column->addWidget(DS::Widgets::separator(this));
        auto *row = new AIActionRow(ComposerAIActions::presentation(action), this);
        connect(row, &QAbstractButton::clicked, this, [this, action] {
            close();
            Q_EMIT actionChosen(action);
        });
        m_rows.append(row);
        column->addWidget(row);
    }

    m_error = textLabel({}, DS::Fonts::ui(11), &DS::Colors::error, this);
    m_error->setContentsMargins(0, 4, 0, 0);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->hide();
    column->addWidget(m_error);
}

// No value hides the label. The popup is refitted last, once the label has its new text and
// visibility.
void ComposerAIPopover::setError(const std::optional<QString> &error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    DSPopupPlacement::refit(*this);
}

QString ComposerAIPopover::errorText() const
{
    // Asks isHidden() rather than isVisible(): a label in a closed popover is not visible either,
    // yet its error still stands.
    return m_error->isHidden() ? QString() : m_error->text();
}

QAbstractButton *ComposerAIPopover::row(ComposerAIAction action) const
{
    const qsizetype index = ComposerAIActions::all().indexOf(action);
    // indexOf() gives -1 for an action that all() does not list, which ends in a null button here.
    return index >= 0 && index < m_rows.size() ? m_rows[index] : nullptr;
}
