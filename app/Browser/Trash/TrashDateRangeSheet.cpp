/*
 * Lets the user pick a first and a last day, shows how many trash entries lie between them, and
 * passes the deletion on to the browser model. The range lives in the model: the pickers start
 * from it, and an edit of either writes both days back. After that, refresh() reads the count, its
 * colour and the state of the delete button from the model again. A new listing takes the same
 * refresh() path, so the sheet stays right while the trash changes under it.
 */
#include "Browser/Trash/TrashDateRangeSheet.h"

#include "Browser/Trash/TrashBrowserModel.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using DS::Widgets::plainLabel;

// A day picker without a time of day and without bounds (as far as Qt's editor goes).
QDateEdit *dayPicker(const QDate &day, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    // Qt's default minimum for a date editor lies in 1752, so the range is widened here. This
    // comes before setDate(), which would not accept a day outside the range in force.
    picker->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    picker->setDate(day);
    return picker;
}

QVBoxLayout *pickerColumn(const QString &title, QDateEdit *picker, QWidget *parent)
{
    // The layout has no parent until the caller adds it, so the label is given the sheet as its
    // parent directly.
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(plainLabel(title, DS::Fonts::ui(11), &DS::Colors::secondaryText, parent));
    column->addWidget(picker);
    return column;
}

} // namespace

// The label's colour function calls countColor(), which reads m_browser, so m_browser has to stay
// declared before m_count.
TrashDateRangeSheet::TrashDateRangeSheet(TrashBrowserModel &browser, QWidget *parent)
    : QDialog(parent)
    , m_browser(browser)
    , m_start(dayPicker(browser.rangeStart(), this))
    , m_end(dayPicker(browser.rangeEnd(), this))
    , m_count(plainLabel({}, DS::Fonts::ui(13), [this] { return countColor(); }, this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
    , m_delete(new QPushButton(QStringLiteral("删除"), this))
{
    setWindowTitle(QStringLiteral("按日期范围删除"));
    setFixedWidth(340);
    DS::Widgets::useSheetColors(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *title = plainLabel(QStringLiteral("按日期范围删除"), DS::Fonts::serif(14, QFont::DemiBold),
                             &DS::Colors::primaryText, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *line = plainLabel(QStringLiteral("将永久删除指定日期范围内回收站中的所有笔记"), DS::Fonts::ui(13),
                            &DS::Colors::secondaryText, this);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);

    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    pickers->addLayout(pickerColumn(QStringLiteral("起始日期"), m_start, this));
    pickers->addLayout(pickerColumn(QStringLiteral("结束日期"), m_end, this));
    column->addLayout(pickers);
    m_count->setAlignment(Qt::AlignCenter);
    column->addWidget(m_count);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    // Neither is the sheet's default: Return in a date field presses neither.
    DSFocusKeeper::pressOnOwnReturnOnly(*m_cancel);
    DSFocusKeeper::pressOnOwnReturnOnly(*m_delete);
    DSThemeChange::setColor(*m_delete, QPalette::ButtonText, &DS::Colors::error);

    // Connected only after dayPicker() has set both days, so opening the sheet does not write the
    // range back to the model.
    connect(m_start, &QDateEdit::dateChanged, this, &TrashDateRangeSheet::rangeEdited);
    connect(m_end, &QDateEdit::dateChanged, this, &TrashDateRangeSheet::rangeEdited);
    connect(&browser, &TrashBrowserModel::listingChanged, this, &TrashDateRangeSheet::refresh);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // Closed first, so the confirmation it leads to is not stacked over it.
        accept();
        m_browser.requestDeleteRange();
    });
    // Gives the count its first text and the delete button its first state; no signal has done so
    // yet.
    refresh();
}

void TrashDateRangeSheet::rangeEdited()
{
    m_browser.setRange(m_start->date(), m_end->date());
    refresh();
}

void TrashDateRangeSheet::refresh()
{
    m_count->setText(m_browser.rangeCountText());
    // Nothing tells the label's colour function that the count has changed, so the colour is set
    // here as well. Editing a copy of the palette keeps its other roles.
    QPalette colors = m_count->palette();
    colors.setColor(QPalette::WindowText, countColor());
    m_count->setPalette(colors);
    // With no entry in the range there is nothing to confirm, so the button is off until an edit
    // or a new listing brings one in.
    DSFocusKeeper::setEnabled(*m_delete, !m_browser.entriesInRange().isEmpty());
}

QColor TrashDateRangeSheet::countColor() const
{
    return m_browser.entriesInRange().isEmpty() ? DS::Colors::tertiaryText() : DS::Colors::error();
}
