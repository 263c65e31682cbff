/*
 * Keeps a column of preset buttons in step with the model's visible presets and animates the fixed
 * height of the scroll area around them. A change of presets runs rebuildRows(), which adds or
 * removes rows at the end only, starts their fades and then sends the height to its new target.
 * The layout holds the shown rows first and the fading ones after them, and the two row lists
 * mirror that order. heightSettled() ends each move, and a change in processing only switches the
 * rows on or off.
 */
#include "AI/Views/BeautifyPresetList.h"

#include "AI/Views/BeautifyChatModel.h"
#include "AI/Views/BeautifyPresetButton.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

BeautifyPresetList::BeautifyPresetList(BeautifyChatModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(DS::Widgets::plainLabel(QStringLiteral("快捷清单"), DS::Fonts::ui(11, QFont::Medium),
                                              &DS::Colors::secondaryText, this));
    header->addStretch(1);
    m_expand = DS::Widgets::textButton(QString(), &DS::Colors::secondaryText, this);
    m_expand->setFont(DS::Fonts::ui(10));
    header->addWidget(m_expand);
    column->addLayout(header);
    m_rowArea = new QScrollArea(this);
    m_rowArea->setFrameShape(QFrame::NoFrame);
    m_rowArea->setWidgetResizable(true);
    m_rowArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowArea->viewport()->setAutoFillBackground(false);
    auto *rowsWidget = new QWidget(m_rowArea);
    m_rowColumn = new QVBoxLayout(rowsWidget);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(6);
    m_rowArea->setWidget(rowsWidget);
    // setWidget() turns the filling on; the panel's tint shows through.
    rowsWidget->setAutoFillBackground(false);
    column->addWidget(m_rowArea, 1);

    m_height = new DSMotion(m_rowArea);
    m_height->setRepaintsOwner(false);
    connect(m_height, &DSMotion::valueChanged, m_rowArea,
            [this](qreal height) { m_rowArea->setFixedHeight(qRound(height)); });
    connect(m_height, &DSMotion::finished, this, &BeautifyPresetList::heightSettled);

    connect(m_expand, &DSButton::clicked, &m_model, &BeautifyChatModel::toggleShowAllPresets);
    connect(&m_model, &BeautifyChatModel::presetsChanged, this, &BeautifyPresetList::rebuildRows);
    connect(&m_model, &BeautifyChatModel::processingChanged, this, &BeautifyPresetList::refreshEnabled);
    // This comes last because it uses the button, the row column and the height motion made above.
    rebuildRows();
}

// The row fades, the height and the button's text share this one animation, so they run for the
// same time.
const DS::Animation &BeautifyPresetList::expandAnimation()
{
    static const DS::Animation animation = DS::Animation::easeInOut(std::chrono::milliseconds(160));
    return animation;
}

bool BeautifyPresetList::isMoving() const
{
    return m_height->isRunning();
}

int BeautifyPresetList::rowsHeight(qsizetype rows) const
{
    // All rows while seven fit; more scroll, so the conversation below keeps its room.
    // (Counted, not asked of the layout: rows added to a shown list are not shown yet.)
    constexpr qsizetype rowsWithoutScrolling = 7;
    const int spacing = m_rowColumn->spacing();
    const int rowHeight = m_rows.isEmpty() ? 0 : m_rows.first()->sizeHint().height() + spacing;
    // Each row counts with its spacing and the last spacing is taken off. With a 30 pixel row and
    // a spacing of 6, three rows give 3 * 36 - 6 = 102 and thirteen give 7 * 36 - 6 = 246. No rows
    // would give -6, hence the lower bound of 0.
    return std::max(0, int(std::min(rows, rowsWithoutScrolling)) * rowHeight - spacing);
}

void BeautifyPresetList::rebuildRows()
{
    const QString expandText = m_model.showAllPresets() ? QStringLiteral("收起") : QStringLiteral("展开更多");
    if (m_expand->text() != expandText) {
        DSTransitionOverlay::crossFade(m_expand, expandAnimation());
        m_expand->setText(expandText);
    }
    const QList<BeautifyPreset> presets = m_model.visiblePresets();
    const bool folding = presets.size() < m_rows.size();
    // Taking from the end and prepending keeps list order: going from five rows to three moves row
    // 5, then row 4, and m_leaving reads 4, 5. A row joins m_leaving before its fade starts, so
    // left() finds it there however soon it comes.
    while (m_rows.size() > presets.size()) {
        BeautifyPresetButton *row = m_rows.takeLast();
        m_leaving.prepend(row);
        row->setShown(false, expandAnimation());
    }
    // Only counts are compared, and rows that stay keep their preset. This relies on the shorter
    // preset list being the beginning of the longer one.
    while (m_rows.size() < presets.size()) {
        if (!m_leaving.isEmpty()) {
            // Still in the layout, right after the shown rows: it turns back.
            BeautifyPresetButton *row = m_leaving.takeFirst();
            m_rows.append(row);
            row->setShown(true, expandAnimation());
            continue;
        }
        const BeautifyPreset &preset = presets.at(m_rows.size());
        auto *row = new BeautifyPresetButton(preset, this);
        // The instruction is captured by value because the preset refers to a list that ends with
        // this function.
        connect(row, &BeautifyPresetButton::clicked, &m_model,
                [model = &m_model, instruction = preset.instruction] { model->sendMessage(instruction); });
        connect(row, &BeautifyPresetButton::left, this, [this, row] {
            // Only a row still in m_leaving is deleted. The deletion is deferred because the row
            // itself is sending this signal.
            if (m_leaving.removeOne(row))
                row->deleteLater();
        });
        // This point is reached only with m_leaving empty, so the end of the layout is also the
        // end of the shown rows.
        m_rowColumn->addWidget(row);
        m_rows.append(row);
        // A row added to a shown list shows with the next layout; it fades in from now.
        if (isVisible())
            row->show();
        row->appear(expandAnimation());
    }
    // Rows going away would scroll the folding list: it shows its top and no scroll bar.
    if (folding) {
        m_rowArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_rowArea->verticalScrollBar()->setValue(0);
    }
    // A motion at rest starts from the area's real height; one already running carries on from
    // where it is.
    if (!m_height->isRunning())
        m_height->jumpTo(m_rowArea->height());
    m_height->animateTo(rowsHeight(m_rows.size()), expandAnimation());
    // With no motion under way after animateTo(), the move is settled here, or the scroll bar
    // switched off for folding could stay off.
    if (!m_height->isRunning())
        heightSettled();
    // Rows just made or turned back take the current processing state here, since rows in
    // m_leaving miss its changes.
    refreshEnabled();
}

void BeautifyPresetList::heightSettled()
{
    m_rowArea->setFixedHeight(qRound(m_height->value()));
    m_rowArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void BeautifyPresetList::refreshEnabled()
{
    for (BeautifyPresetButton *row : m_rows)
        DSFocusKeeper::setEnabled(*row, !m_model.isProcessing());
}
