/*
 * Shows one memo as a time and number row, a Markdown body and a row of tag buttons. The
 * constructor builds the empty widgets once and then hands over to setInputs, which later updates
 * use too. That method keeps a copy of the inputs, refills the labels and body each time, and
 * rebuilds the tag buttons only when tags or their colours differ.
 */
#include "Editor/DayFeed/StandInMemoCard.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

StandInMemoCard::StandInMemoCard(const MemoCardInputs &inputs, QWidget *parent) : MemoCardWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_time = new PlainLabel(QString(), DS::Fonts::mono(11), &DS::Colors::tertiaryText, this);
    m_number = new PlainLabel(QString(), DS::Fonts::mono(11), &DS::Colors::tertiaryText, this);
    top->addWidget(m_time);
    top->addWidget(m_number);
    top->addStretch(1);
    column->addLayout(top);

    m_body = new MarkdownTextView(QString(), {}, this);
    column->addWidget(m_body);

    m_tagRow = new QWidget(this);
    m_tagLayout = new QHBoxLayout(m_tagRow);
    m_tagLayout->setContentsMargins(0, 0, 0, 0);
    m_tagLayout->setSpacing(6);
    column->addWidget(m_tagRow);

    // Comes last, as it writes into every widget made above.
    setInputs(inputs);
}

MemoCardFactory StandInMemoCard::factory()
{
    return [](const MemoCardInputs &inputs, QWidget *parent) -> MemoCardWidget * {
        return new StandInMemoCard(inputs, parent);
    };
}

void StandInMemoCard::setInputs(const MemoCardInputs &inputs)
{
    // Compared before m_inputs is overwritten below; afterwards the two would be equal.
    const bool tagsChanged = inputs.memo.tags != m_inputs.memo.tags || inputs.tagColors != m_inputs.tagColors;
    m_inputs = inputs;
    m_time->setText(inputs.memo.time);
    // Series number 7 shows as "#7"; without one the label is empty.
    m_number->setText(inputs.seriesNumber ? QStringLiteral("#%1").arg(*inputs.seriesNumber) : QString());
    MarkdownRenderOptions options;
    options.baseFontSize = inputs.displayConfig.bodyFontSize;
    options.highlightKeyword = inputs.searchQuery.value_or(QString());
    m_body->setOptions(options);
    m_body->setText(inputs.memo.body);
    // A first call without tags counts as unchanged, but the layout is still empty then.
    // Rebuilding hides the row and leaves a stretch in the layout, so the count is not 0 again.
    if (tagsChanged || m_tagLayout->count() == 0)
        rebuildTags();
    updateGeometry();
}

void StandInMemoCard::rebuildTags()
{
    // takeAt hands over the item but not its widget, so both are deleted; the stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem *item = m_tagLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &tag : m_inputs.memo.tags) {
        const QString code = m_inputs.tagColors.value(tag);
        // A tag without a colour code falls back to the accent, looked up at each call.
        auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(
                                        [code] { return code.isEmpty() ? DS::Colors::accent() : QColor(code); }),
                                    m_tagRow);
        button->setFont(DS::Fonts::ui(m_inputs.displayConfig.tagFontSize));
        button->setText(QStringLiteral("#") + tag);
        button->setCursor(Qt::PointingHandCursor);
        // The callback is read from m_inputs at the click, so buttons kept by a later setInputs
        // still use its newest callbacks.
        connect(button, &DSButton::clicked, this, [this, tag] {
            if (m_inputs.callbacks.onTagClick)
                m_inputs.callbacks.onTagClick(tag);
        });
        m_tagLayout->addWidget(button);
    }
    m_tagLayout->addStretch(1);
    m_tagRow->setVisible(!m_inputs.memo.tags.isEmpty());
}

void StandInMemoCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half the 1 point pen, so the border is not cut off at the edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, DS::Colors::cardBackground());
    painter.setPen(QPen(DS::Colors::separator(), 1));
    painter.drawPath(shape);
}
