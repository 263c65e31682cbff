/*
 * Stacks the presets, the conversation and the instruction row, and keeps that row in step with
 * the model. Typing goes into the model, whose signals lead back to refreshInput(); this corrects
 * the field if it differs and switches the send button. The panel holds the model by reference and
 * does not own it.
 */
#include "AI/Views/BeautifyChatPanel.h"

#include "AI/Views/BeautifyChatModel.h"
#include "AI/Views/BeautifyMessageList.h"
#include "AI/Views/BeautifyPresetList.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

BeautifyChatPanel::BeautifyChatPanel(BeautifyChatModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_presets = new BeautifyPresetList(model, this);
    column->addWidget(m_presets);
    column->addWidget(DS::Widgets::separator(this));
    m_messages = new BeautifyMessageList(model, this);
    // The only stretch in the column: spare height goes to the conversation.
    column->addWidget(m_messages, 1);
    column->addWidget(DS::Widgets::separator(this));
    column->addWidget(buildInputRow());

    connect(&m_model, &BeautifyChatModel::inputTextChanged, this, &BeautifyChatPanel::refreshInput);
    connect(&m_model, &BeautifyChatModel::processingChanged, this, &BeautifyChatPanel::refreshInput);
    // Needs the field and button made by buildInputRow(). It sets their state before the first
    // signal, so the button starts disabled while the instruction is blank.
    refreshInput();
}

QWidget *BeautifyChatPanel::buildInputRow()
{
    auto *rowWidget = new QWidget(this);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    m_input = new QLineEdit(rowWidget);
    m_input->setFrame(false);
    m_input->setFont(DS::Fonts::ui(13));
    m_input->setPlaceholderText(QStringLiteral("输入调整指令..."));
    DSThemeChange::setStyleSheet(*m_input, [] {
        return QStringLiteral("QLineEdit { background: transparent; color: %1; }")
            .arg(DS::Colors::primaryText().name(QColor::HexArgb));
    });
    row->addWidget(m_input, 1);
    // The colour is asked from the model rather than stored, so a repaint is enough to show a
    // change; refreshInput() requests it.
    m_send = new DSButton(std::make_unique<DSPlainButtonStyle>([model = &m_model] {
                              return model->canSend() ? DS::Colors::accent()
                                                      : DS::Colors::withOpacity(DS::Colors::secondaryText(), 0.3);
                          }),
                          rowWidget);
    m_send->setSymbol(QStringLiteral("arrow.up.circle.fill"), 16);
    m_send->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_send);

    // textEdited comes from the user's editing and not from setText(), so the text written back by
    // refreshInput() is not sent to the model again.
    connect(m_input, &QLineEdit::textEdited, &m_model, &BeautifyChatModel::setInputText);
    connect(m_input, &QLineEdit::returnPressed, &m_model, [model = &m_model] {
        if (!model->isProcessing())
            model->sendMessage();
    });
    connect(m_send, &DSButton::clicked, &m_model, [model = &m_model] { model->sendMessage(); });
    DSFocusKeeper::servesField(*m_send, *m_input);
    return rowWidget;
}

void BeautifyChatPanel::refreshInput()
{
    // setText() moves the cursor to the end, so it is called only on a difference. Typing "x"
    // inside "ab" sets the model to "axb"; the field already holds that, and the cursor stays
    // after the "x". After a send the model's text is empty, and the field is cleared here.
    if (m_input->text() != m_model.inputText())
        m_input->setText(m_model.inputText());
    // Off while the request it sent runs: the focus stays in its place.
    DSFocusKeeper::setEnabled(*m_send, m_model.canSend() && !m_model.isProcessing());
    m_send->update();
}

void BeautifyChatPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Translucent, so the sheet's own colour shows through; the message list leaves its background
    // unfilled to let this tint be seen.
    painter.fillRect(rect(), DS::Colors::withOpacity(DS::Colors::controlBackground(), 0.3));
}
