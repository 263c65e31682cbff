#include "AI/Views/BeautifyPresetList.h"

#include "AI/Views/BeautifyChatModel.h"
#include "AI/Views/BeautifyPresetButton.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

BeautifyPresetList::BeautifyPresetList(BeautifyChatModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(DS::Widgets::plainLabel(QStringLiteral("快捷清单"), DS::Fonts::ui(11, QFont::Medium),
                                              DS::Colors::secondaryText(), this));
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

    connect(m_expand, &DSButton::clicked, &m_model, &BeautifyChatModel::toggleShowAllPresets);
    connect(&m_model, &BeautifyChatModel::presetsChanged, this, &BeautifyPresetList::rebuildRows);
    connect(&m_model, &BeautifyChatModel::processingChanged, this, &BeautifyPresetList::refreshEnabled);
    rebuildRows();
}

void BeautifyPresetList::rebuildRows()
{
    m_expand->setText(m_model.showAllPresets() ? QStringLiteral("收起") : QStringLiteral("展开更多"));
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const BeautifyPreset &preset : m_model.visiblePresets()) {
        auto *row = new BeautifyPresetButton(preset, this);
        connect(row, &BeautifyPresetButton::clicked, &m_model,
                [model = &m_model, instruction = preset.instruction] { model->sendMessage(instruction); });
        m_rowColumn->addWidget(row);
        m_rows.append(row);
    }
    // All rows while seven fit; more scroll, so the conversation below keeps its room.
    // (Counted, not asked of the layout: rows added to a shown list are not shown yet.)
    constexpr int rowsWithoutScrolling = 7;
    const int spacing = m_rowColumn->spacing();
    const int rowHeight = m_rows.isEmpty() ? 0 : m_rows.first()->sizeHint().height() + spacing;
    const int rowsHeight = std::max(0, int(m_rows.size()) * rowHeight - spacing);
    m_rowArea->setFixedHeight(std::min(rowsHeight, std::max(0, rowsWithoutScrolling * rowHeight - spacing)));
    refreshEnabled();
}

void BeautifyPresetList::refreshEnabled()
{
    for (BeautifyPresetButton *row : m_rows)
        row->setEnabled(!m_model.isProcessing());
}
