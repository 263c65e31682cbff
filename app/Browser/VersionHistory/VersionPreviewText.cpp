#include "Browser/VersionHistory/VersionPreviewText.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSThemeChange.h"

#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>
#include <memory>

VersionPreviewText::VersionPreviewText(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // As a selectable label: a click gives it the focus (to copy), Tab passes it by.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setFont(DS::Fonts::reading(16));
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    DSThemeChange::setColor(*this, QPalette::Text, &DS::Colors::primaryText);
}

void VersionPreviewText::setText(const QString &text)
{
    setPlainText(text);
    m_heights.clear();
    updateGeometry();
}

int VersionPreviewText::heightForWidth(int width) const
{
    const auto known = m_heights.constFind(width);
    if (known != m_heights.constEnd())
        return *known;
    // Measured on a copy, so the text shown keeps its own layout meanwhile.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(width);
    const int height = int(std::ceil(copy->size().height()));
    m_heights.insert(width, height);
    return height;
}

QSize VersionPreviewText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 300;
    return {width, heightForWidth(width)};
}

QSize VersionPreviewText::minimumSizeHint() const
{
    return {0, 0};
}

void VersionPreviewText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // The lines at this width stand whole at the top: nothing of the text scrolls inside.
    verticalScrollBar()->setValue(0);
}
