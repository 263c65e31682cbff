/*
 * Assembles a header row and a scrollable code label, and keeps one piece of changing state,
 * whether the code was just copied. A click on the button runs copyCode, which fills the
 * clipboard, sets that state and schedules its reset. Both changes go through setCopied into
 * applyTheme, which also serves theme changes, so the colours, icon and tooltip are set in one
 * place from the current theme and state.
 */
#include "Editor/MarkdownViews/CopyableCodeBlockView.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/MarkdownViews/MarkdownBlockPainter.h"
#include "Editor/MarkdownViews/SidewaysScrollArea.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int padding = 10;
constexpr int buttonSide = 18;
constexpr int symbolSide = 11;

QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

} // namespace

CopyableCodeBlockView::CopyableCodeBlockView(const QString &code, const std::optional<QString> &language,
                                             double baseFontSize, TimerKit::Scheduler scheduler, QWidget *parent)
    : QWidget(parent), m_code(code), m_scheduler(std::move(scheduler))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->setContentsMargins(0, 0, 0, 0);
    // With no language, or an empty one, the label stays null, and applyTheme has to check for
    // that.
    if (language && !language->isEmpty()) {
        m_languageLabel = new QLabel(language->toUpper(), this);
        m_languageLabel->setTextFormat(Qt::PlainText);
        m_languageLabel->setFont(DS::Fonts::ui(10, QFont::DemiBold));
        header->addWidget(m_languageLabel);
    }
    // The stretch keeps the copy button at the far end even when there is no language label.
    header->addStretch(1);
    m_copyButton = new QToolButton(this);
    m_copyButton->setAutoRaise(true);
    m_copyButton->setFixedSize(buttonSide, buttonSide);
    m_copyButton->setIconSize(QSize(symbolSide, symbolSide));
    m_copyButton->setCursor(Qt::PointingHandCursor);
    m_copyButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    connect(m_copyButton, &QToolButton::clicked, this, &CopyableCodeBlockView::copyCode);
    header->addWidget(m_copyButton);
    column->addLayout(header);

    m_codeLabel = new QLabel(code);
    // Without this, QLabel guesses the format, and code that holds tags could be rendered as rich
    // text.
    m_codeLabel->setTextFormat(Qt::PlainText);
    // Lines stay as written; long ones are reached through the sideways scroll area.
    m_codeLabel->setWordWrap(false);
    m_codeLabel->setFont(DS::Fonts::mono(baseFontSize - 1));
    m_codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_codeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(new SidewaysScrollArea(m_codeLabel, this));

    // Registered last, because applyTheme uses the code label and the copy button without a null
    // check.
    DSThemeChange::follow(*this, [this] { applyTheme(); });
}

void CopyableCodeBlockView::copyCode()
{
    // Takes the stored code, not the label's selection, so a partial selection does not affect
    // what is copied.
    QGuiApplication::clipboard()->setText(m_code, QClipboard::Clipboard);
    setCopied(true);
    // The reset goes with this view when it is gone first.
    m_scheduler(this, feedbackDuration, [this] { setCopied(false); });
}

// Repeating a value only applies the same look again. After copies at 0 and 1.0 seconds, the first
// timer clears the feedback at 1.2, and the second one at 2.2 finds it already cleared.
void CopyableCodeBlockView::setCopied(bool copied)
{
    m_copied = copied;
    applyTheme();
}

void CopyableCodeBlockView::applyTheme()
{
    // The radius is half the label's height, counting 3px of padding above and below, which gives
    // round ends: a font height of 14 makes (14 + 6) / 2 = 10.
    if (m_languageLabel)
        m_languageLabel->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 3px 6px; }")
                .arg(rgba(DS::Colors::tertiaryText()), rgba(DS::Colors::withOpacity(DS::Colors::cardBackground(), 0.9)))
                .arg((QFontMetrics(m_languageLabel->font()).height() + 6) / 2));
    m_codeLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; }").arg(rgba(DS::Colors::primaryText())));
    const QColor color = m_copied ? DS::Colors::accent() : DS::Colors::tertiaryText();
    const QString symbol = m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
    // The symbol is rendered for the widget's pixel ratio, so it stays sharp on dense displays.
    m_copyButton->setIcon(QIcon(DS::Icons::tinted(symbol, QSize(symbolSide, symbolSide), color, devicePixelRatioF())));
    // Records the name of the symbol shown, which can be read back as a property, unlike from the
    // icon's pixels.
    m_copyButton->setProperty("symbol", symbol);
    m_copyButton->setToolTip(m_copied ? QStringLiteral("已复制") : QStringLiteral("复制代码"));
    update();
}

void CopyableCodeBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The small inset leaves room for the outline at the widget's edge.
    MarkdownBlockPainter::paintRoundedBox(painter, QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 6,
                                          DS::Colors::elevatedBackground(),
                                          DS::Colors::withOpacity(DS::Colors::border(), 0.55));
}
