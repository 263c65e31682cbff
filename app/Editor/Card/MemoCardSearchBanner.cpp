/*
 * Shows the model's banner text as rich text beside an icon, on a rounded accent-tinted box.
 * refresh() pulls the text, query and icon choice from the model and lets highlightedHtml() turn
 * them into markup. A theme change triggers refresh() from here, but the model's changed() signal
 * is not connected, so refresh() also has to be called when the model changes.
 */
#include "Editor/Card/MemoCardSearchBanner.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSTheme.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Markdown/SearchSnippetKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using DS::Colors::withOpacity;

namespace {

// Alpha is written as a fraction with two decimals: opaque black becomes rgba(0,0,0,1.00).
QString htmlColor(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 2));
}

// Takes raw text and escapes it itself; text escaped beforehand would show its entities. One arg()
// call fills all three places, so a "%1" inside the memo's text is not substituted.
QString spanned(const QString &text, const QColor &background, const QColor &foreground)
{
    return QStringLiteral("<span style=\"background-color:%1;color:%2\">%3</span>")
        .arg(htmlColor(background), htmlColor(foreground), text.toHtmlEscaped());
}

} // namespace

MemoCardSearchBanner::MemoCardSearchBanner(MemoCardModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(7);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(11, 12);
    m_icon->setAlignment(Qt::AlignBottom);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setFont(DS::Fonts::ui(12));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_text, 1);
    DSThemeChange::onChange(*this, [this] { refresh(); });
}

QString MemoCardSearchBanner::highlightedHtml(const QString &text, const QString &query)
{
    const QColor hit = withOpacity(DS::Colors::accent(), 0.18);
    const QColor label = DS::Colors::primaryText();
    QString html;
    // Both markers must occur for the snippet route; text with only one of them is searched for
    // the query instead.
    if (text.contains(QStringLiteral(">>>")) && text.contains(QStringLiteral("<<<"))) {
        const StyledText styled = SearchSnippetKit::highlightedByMarkers(text, DS::Colors::accent(), label);
        for (const StyledRun &run : styled.runs()) {
            const QString piece = styled.text().mid(run.start, run.length);
            html += run.style.background ? spanned(piece, *run.style.background, run.style.foreground.value_or(label))
                                         : piece.toHtmlEscaped();
        }
    } else {
        const QString needle = query.trimmed();
        // An empty needle would be found at 0, hence the -1. Otherwise the first match is marked,
        // whatever its case: "Buy Milk now" with " milk " gives the needle "milk" at 4 and the
        // pieces "Buy ", "Milk" and " now".
        const qsizetype at = needle.isEmpty() ? -1 : text.indexOf(needle, 0, Qt::CaseInsensitive);
        if (at < 0)
            html = text.toHtmlEscaped();
        else
            html = text.left(at).toHtmlEscaped() + spanned(text.mid(at, needle.size()), hit, label)
                + text.mid(at + needle.size()).toHtmlEscaped();
    }
    // Runs after the escaping, which would otherwise turn the inserted <br> into visible text.
    html.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<div style=\"line-height:130%\">") + html + QStringLiteral("</div>");
}

void MemoCardSearchBanner::refresh()
{
    const QString query = m_model->inputs().searchQuery.value_or(QString());
    const QString symbol =
        m_model->bannerIsTagFallback() ? QStringLiteral("tag") : QStringLiteral("text.magnifyingglass");
    // Everything the look depends on here, theme included, so a theme change gets past the
    // comparison below. The separators keep neighbouring parts from running together, and make
    // even the first key differ from the initially empty m_shownKey.
    const QString key =
        symbol + u'\x1f' + query + u'\x1f' + m_model->bannerText() + u'\x1f' + DS::Theme::current().rawValue();
    if (key == m_shownKey)
        return;
    m_shownKey = key;
    m_icon->setPixmap(DS::Icons::tinted(symbol, QSize(11, 11), DS::Colors::accent(), devicePixelRatioF()));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, DS::Colors::secondaryText());
    m_text->setPalette(palette);
    m_text->setText(highlightedHtml(m_model->bannerText(), query));
}

// The text wraps, so the height follows from the width; the layout adds its margins.
int MemoCardSearchBanner::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void MemoCardSearchBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(DS::Colors::accent(), 0.07));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
