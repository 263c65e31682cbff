/*
 * Builds the page's widgets once in the constructor and afterwards only refills them. A finished
 * read in the model emits entriesChanged, and refresh() then replaces the count, the rows and the
 * visible page from the model's entries. Coming on screen and a confirmed clear both start such a
 * read without touching the widgets, so the old rows stay until the new list has arrived. The
 * header and both content pages must exist before the first refresh(), which uses all of them.
 */
#include "Core/Feishu/FeishuLogView.h"

#include "Core/Feishu/FeishuLogRow.h"
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

// The model keeps the store by reference, so the store must outlive this page and the reads it has
// started.
FeishuLogView::FeishuLogView(FeishuLogStore &store, FeishuLogViewModel::Clock clock, QWidget *parent,
                             WorkExecutor *executor)
    : QWidget(parent), m_model(store, std::move(clock), executor)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(DS::Widgets::separator(this));

    m_content = new QStackedWidget(this);
    m_empty = buildEmptyState();
    m_content->addWidget(m_empty);
    m_list = new QScrollArea(m_content);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport must not fill itself, or it would cover the background that paintEvent() draws.
    m_list->viewport()->setAutoFillBackground(false);
    m_content->addWidget(m_list);
    column->addWidget(m_content, 1);

    connect(&m_model, &FeishuLogViewModel::entriesChanged, this, &FeishuLogView::refresh);
    // The model has no entries before its first read, so the page starts with "共 0 条", the empty
    // state and no clear button.
    refresh();
}

QWidget *FeishuLogView::buildHeader()
{
    using DS::Widgets::plainLabel;
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);
    row->addWidget(
        plainLabel(QStringLiteral("日志记录"), DS::Fonts::serif(16, QFont::DemiBold), &DS::Colors::primaryText, header),
        0, Qt::AlignVCenter);
    m_count = plainLabel(QString(), DS::Fonts::mono(11, QFont::Medium), &DS::Colors::tertiaryText, header);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_clear = DS::Widgets::textButton(QStringLiteral("清空"), &DS::Colors::secondaryText, header);
    m_clear->setFont(DS::Fonts::ui(11));
    m_clear->setToolTip(QStringLiteral("清空日志"));
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    connect(m_clear, &DSButton::clicked, this, &FeishuLogView::askClear);
    return header;
}

QWidget *FeishuLogView::buildEmptyState()
{
    auto *empty = new QWidget(this);
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(DS::Widgets::symbolLabel(QStringLiteral("text.bubble"), 24, &DS::Colors::tertiaryText, empty), 0,
                      Qt::AlignHCenter);
    column->addWidget(DS::Widgets::plainLabel(QStringLiteral("还没有日志，给飞书发条消息试试"), DS::Fonts::ui(13),
                                              &DS::Colors::tertiaryText, empty),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

void FeishuLogView::refresh()
{
    m_count->setText(m_model.countText());
    // "清空" hides once the log is empty: the focus stays in its place.
    DSFocusKeeper::setVisible(*m_clear, m_model.count() > 0);
    // The list holds plain pointers to rows that setWidget() below deletes, so it is emptied here
    // and refilled with the new rows.
    m_rows.clear();
    // Made without a parent; the scroll area takes ownership in setWidget().
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const FeishuLogEntry &entry : m_model.entries()) {
        auto *row = new FeishuLogRow(entry, m_model.timeText(entry), content);
        m_rows.append(row);
        column->addWidget(row);
        QFrame *divider = DS::Widgets::separator(content);
        DSThemeChange::setColor(*divider, QPalette::Window,
                                [] { return DS::Colors::withOpacity(DS::Colors::separator(), 0.5); });
        column->addWidget(divider);
    }
    // The content is stretched to at least the viewport's height, so this takes up the spare space
    // and keeps a short log at the top.
    column->addStretch(1);
    m_list->setWidget(content); // deletes the previous rows
    content->setAutoFillBackground(false); // setWidget() turns it on; the page's background shows
    m_content->setCurrentWidget(m_model.count() > 0 ? static_cast<QWidget *>(m_list) : m_empty);
}

// Asks without blocking: open() returns at once and the answer arrives in the finished handler.
void FeishuLogView::askClear()
{
    auto *box = new DSAlert(QStringLiteral("清空全部日志？"), QString(), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QAbstractButton *destructive = box->addChoice(QStringLiteral("清空"), QMessageBox::DestructiveRole);
    QAbstractButton *cancel = box->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Cancel is both the default and the Escape choice, so clearing needs the other button to be
    // picked.
    box->setDefaultChoice(cancel);
    box->setEscapeButton(cancel);
    // Compares the button, not the result code, so closing the box in another way leaves the log
    // alone. With `this` as context the handler is dropped if the page goes first.
    connect(box, &QMessageBox::finished, this, [this, box, destructive] {
        if (box->clickedButton() == destructive)
            m_model.clear();
    });
    // The box deletes itself on closing; the QPointer then turns null, which is how confirmation()
    // reports that none is open.
    m_confirmation = box;
    box->open();
}

void FeishuLogView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored. The
    // model reloads on each change notice anyway, so that case starts no read.
    if (!event->spontaneous())
        m_model.reload();
}

void FeishuLogView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Colors::appBackground());
}
