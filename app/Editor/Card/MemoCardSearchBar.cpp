/*
 * Lets the user search inside one memo. Typing goes straight to the model, which holds the query
 * and the match count, and refresh() copies both back into the widgets. The bar keeps no search
 * state of its own and does not listen to the model's changed() signal, so refresh() has to be
 * called after a change.
 */
#include "Editor/Card/MemoCardSearchBar.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"
#include "Editor/Card/MemoCardModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

MemoCardSearchBar::MemoCardSearchBar(MemoCardModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);

    row->addWidget(DS::Widgets::symbolLabel(QStringLiteral("magnifyingglass"), 10, &DS::Colors::tertiaryText, this));

    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("在当前 memo 内搜索..."));
    m_field->setFont(DS::Fonts::ui(12));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // textEdited fires for the user's edits only, not for setText(), so refresh() writing the
    // field does not call back into the model.
    connect(m_field, &QLineEdit::textEdited, m_model, &MemoCardModel::setMemoSearchQuery);
    // Return keeps the focus in the field.
    connect(m_field, &QLineEdit::returnPressed, this, &MemoCardSearchBar::focusField);
    row->addWidget(m_field, 1);

    m_count = new QLabel(this);
    m_count->setFont(DS::Fonts::ui(10));
    DSThemeChange::setColor(*m_count, QPalette::WindowText, &DS::Colors::tertiaryText);
    row->addWidget(m_count);

    m_close = new DSButton(std::make_unique<DSPlainButtonStyle>([] { return DS::Colors::tertiaryText(); }), this);
    m_close->setSymbol(QStringLiteral("xmark.circle.fill"), 11);
    m_close->setToolTip(QStringLiteral("关闭搜索"));
    // Clicking the button does not take the keyboard focus away from the field.
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QAbstractButton::clicked, m_model, &MemoCardModel::closeMemoSearch);
    row->addWidget(m_close);
}

void MemoCardSearchBar::refresh()
{
    const QString &query = m_model->memoSearchQuery();
    // setText() moves the cursor to the end, so writing back the same query would make the caret
    // jump while the user types in the middle of a word.
    if (m_field->text() != query)
        m_field->setText(query);
    m_count->setVisible(!query.isEmpty());
    m_count->setText(QString::number(m_model->memoSearchMatchCount()) + QStringLiteral(" 处"));
}

void MemoCardSearchBar::focusField()
{
    // With this reason QLineEdit does not select its whole text, as it would for a Tab or
    // shortcut, so further typing does not replace the query.
    m_field->setFocus(Qt::OtherFocusReason);
}

void MemoCardSearchBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::withOpacity(DS::Colors::elevatedBackground(), 0.6));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}
