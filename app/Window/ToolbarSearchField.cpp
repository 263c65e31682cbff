#include "Window/ToolbarSearchField.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSWidgets.h"
#include "Window/ToolbarSearchController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

ToolbarSearchField::ToolbarSearchField(ToolbarSearchController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("toolbarSearchField"));
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(4);

    row->addWidget(DS::Widgets::symbolLabel(QStringLiteral("magnifyingglass"), 13, &DS::Colors::secondaryText, this), 0,
                   Qt::AlignVCenter);

    m_field = DS::Widgets::bareField(DS::Fonts::ui(13), this);
    m_field->setPlaceholderText(placeholder);
    m_field->setFixedWidth(140);
    row->addWidget(m_field, 0, Qt::AlignVCenter);

    m_clear = new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::secondaryText), this);
    m_clear->setSymbol(QStringLiteral("xmark.circle"), 13);
    m_clear->setToolTip(QStringLiteral("清除搜索"));
    m_clear->setVisible(!controller->searchText().isEmpty());
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    m_field->setText(controller->searchText());
    connect(m_field, &QLineEdit::textEdited, controller, &ToolbarSearchController::setSearchText);
    connect(m_field, &QLineEdit::returnPressed, controller, &ToolbarSearchController::submit);
    connect(m_clear, &QAbstractButton::clicked, controller, &ToolbarSearchController::clear);
    DSFocusKeeper::servesField(*m_clear, *m_field);
    m_field->installEventFilter(this);
    connect(controller, &ToolbarSearchController::searchTextChanged, this, [this](const QString &text) {
        if (m_field->text() != text)
            m_field->setText(text);
        // Pressed from the keyboard, it goes with the text it cleared: the focus waits in its
        // place until it is back in the field.
        DSFocusKeeper::setVisible(*m_clear, !text.isEmpty());
    });
}

bool ToolbarSearchField::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in a field holding text clears it, as the clear button does; the window's own
    // Escape (a hovered card's) does not take it first.
    if (watched == m_field && !m_field->text().isEmpty()
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                m_controller->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolbarSearchField::focusField()
{
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void ToolbarSearchField::paintEvent(QPaintEvent *)
{
    // A quiet rounded field, so the group reads as one search box in the toolbar.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, DS::Colors::inputBackground());
    painter.setPen(QPen(DS::Colors::border(), 1));
    painter.drawPath(shape);
}
