/*
 * Shows one memo's saved versions in a fixed-size dialog and turns clicks into calls on its
 * VersionHistoryModel, whose signals then update the widgets. A valid day builds the header and a
 * stack of pages, connects the signals, refreshes once and starts load(); an invalid day builds a
 * single message page. A choice goes from the list's current row to the model's select() and
 * returns as selectionChanged, which rebuilds the two rows concerned and the preview. Restoring
 * and clearing open a confirmation box without blocking, and the model is called once that box has
 * finished.
 */
#include "Browser/VersionHistory/VersionHistorySheet.h"

#include "Browser/VersionHistory/VersionPreviewText.h"
#include "Browser/VersionHistory/VersionRowView.h"

#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using DS::Widgets::plainLabel;
using DS::Widgets::symbolLabel;
using DS::Widgets::textButton;

// A word-wrapped label `width` wide and as tall as its text needs there.
void fixWrappedWidth(QLabel *label, int width)
{
    // Wrapping has to be on before the measurement, or the height counts only the text's own line
    // breaks. Text and font must be set before the call too: the height is taken once.
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setMinimumHeight(label->heightForWidth(width));
}

DSButton *primaryButton(const QString &text, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), parent);
    button->setText(text);
    button->setFont(DS::Fonts::ui(12));
    return button;
}

} // namespace

VersionHistorySheet::VersionHistorySheet(const VersionStore &store, const Memo &memo, const QDate &day,
                                         OnRestore onRestore, QWidget *parent)
    : QDialog(parent), m_model(store, memo, day)
{
    m_model.setOnRestored(std::move(onRestore));
    setWindowTitle(QStringLiteral("版本历史"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without a valid day nothing is loaded and no model signal is connected. m_list, m_chips and
    // the other widget members stay null, so code that can run in this state has to test them, as
    // eventFilter() and previewChips() do.
    if (!day.isValid()) {
        setFixedSize(400, 300);
        column->addWidget(buildNotFound());
        return;
    }
    setFixedSize(700, 500);
    column->addWidget(buildHeader());
    column->addWidget(DS::Widgets::separator(this));
    m_content = new QStackedWidget(this);
    m_emptyState = buildEmptyState();
    m_content->addWidget(m_emptyState);
    m_versionsPage = buildSplit();
    m_content->addWidget(m_versionsPage);
    // The listing runs off the main thread: until it is back, say so rather than "not found".
    m_loading = new QWidget(m_content);
    auto *loading = new QVBoxLayout(m_loading);
    m_loadingSpinner = new DSSpinner(20, m_loading, &DS::Colors::secondaryText);
    loading->addWidget(m_loadingSpinner, 0, Qt::AlignCenter);
    m_content->addWidget(m_loading);
    column->addWidget(m_content, 1);

    connect(&m_model, &VersionHistoryModel::versionsChanged, this, &VersionHistorySheet::refresh);
    connect(&m_model, &VersionHistoryModel::selectionChanged, this, [this](int previous) {
        // Only the row that loses the check mark and the one that gains it are rebuilt. An index
        // of -1 finds no item, and refreshRow() leaves at once.
        refreshRow(previous);
        refreshRow(m_model.selectedIndex());
        // After a click the list already stands on this row and stays silent, since
        // currentRowChanged is emitted only when the row differs. A selection that began in the
        // model moves the list here.
        m_list->setCurrentRow(m_model.selectedIndex());
        refreshPreview();
    });
    connect(&m_model, &VersionHistoryModel::busyChanged, this, &VersionHistorySheet::refreshBusy);
    // Accepting is kept for a restore that succeeded. The "完成" buttons reject, so the dialog's
    // result tells the two apart.
    connect(&m_model, &VersionHistoryModel::restored, this, &QDialog::accept);
    connect(&m_model, &VersionHistoryModel::restoreFailed, this,
            [this](const QString &reason) { showAlert(QStringLiteral("版本恢复失败"), reason); });
    connect(&m_model, &VersionHistoryModel::clearFailed, this,
            [this](const QString &reason) { showAlert(QStringLiteral("清空版本历史失败"), reason); });
    // Pages and connections have to be in place by now: refresh() uses the widgets unchecked, and
    // what load() reports arrives through the signals.
    refresh();
    m_model.load();
    // The sheet opens on "完成", never on the first control of its chain, "清空历史".
    m_done->setFocus(Qt::OtherFocusReason);
}

QWidget *VersionHistorySheet::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(symbolLabel(QStringLiteral("clock.arrow.circlepath"), 16, &DS::Colors::secondaryText, header));
    title->addWidget(
        plainLabel(QStringLiteral("版本历史"), DS::Fonts::ui(16, QFont::DemiBold), &DS::Colors::primaryText, header));
    title->addWidget(plainLabel(QStringLiteral("%1号笔记").arg(m_model.memo().seqNumber), DS::Fonts::ui(11),
                                &DS::Colors::tertiaryText, header));
    row->addLayout(title);
    row->addStretch(1);
    m_count = plainLabel({}, DS::Fonts::ui(11), &DS::Colors::secondaryText, header);
    row->addWidget(m_count);
    m_clear = textButton(QStringLiteral("清空历史"), &DS::Colors::error, header);
    row->addWidget(m_clear);
    m_done = primaryButton(QStringLiteral("完成"), header);
    row->addWidget(m_done);
    connect(m_clear, &DSButton::clicked, this, &VersionHistorySheet::askClear);
    connect(m_done, &DSButton::clicked, this, &QDialog::reject);
    return header;
}

QWidget *VersionHistorySheet::buildEmptyState()
{
    auto *state = new QWidget(this);
    auto *column = new QVBoxLayout(state);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("clock.badge.checkmark"), 32, &DS::Colors::tertiaryText, state), 0,
                      Qt::AlignHCenter);
    auto *title = plainLabel(QStringLiteral("暂无版本历史"), DS::Fonts::ui(14, QFont::DemiBold),
                             &DS::Colors::secondaryText, state);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *hint = plainLabel(
        QStringLiteral("当前笔记还没有可恢复的旧快照。下一次修改并保存后，Zavelo 会在覆盖前自动保留旧版本。"),
        DS::Fonts::ui(11), &DS::Colors::tertiaryText, state);
    hint->setAlignment(Qt::AlignCenter);
    fixWrappedWidth(hint, 340);
    column->addWidget(hint, 0, Qt::AlignHCenter);

    auto *box = new QFrame(state);
    box->setObjectName(QStringLiteral("currentBox"));
    constexpr int boxWidth = 420;
    constexpr int boxPadding = 12;
    box->setFixedWidth(boxWidth);
    // The selector names this one frame because a style sheet also reaches the children, and
    // QLabel derives from QFrame: a bare QFrame rule would paint the box again behind both labels
    // inside.
    DSThemeChange::setStyleSheet(*box, [] {
        return QStringLiteral("QFrame#currentBox { background: %1; border-radius: 10px; }")
            .arg(DS::Colors::controlBackground().name(QColor::HexArgb));
    });
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    boxColumn->setSpacing(6);
    boxColumn->addWidget(
        plainLabel(QStringLiteral("当前内容"), DS::Fonts::ui(11, QFont::DemiBold), &DS::Colors::secondaryText, box));
    const QString body = m_model.memo().body;
    m_currentBody = plainLabel(body.isEmpty() ? QStringLiteral("这条笔记当前没有正文。") : body, DS::Fonts::reading(16),
                               &DS::Colors::primaryText, box);
    m_currentBody->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The text gets what the padding leaves of the box: 420 - 2 * 12 = 396. The call stores the
    // full wrapped height as the minimum height, which the cap below reads back, so it has to come
    // first.
    fixWrappedWidth(m_currentBody, boxWidth - 2 * boxPadding);
    // Six lines at most.
    const int sixLines = QFontMetrics(m_currentBody->font()).lineSpacing() * 6 + 2;
    m_currentBody->setFixedHeight(std::min(m_currentBody->minimumHeight(), sixLines));
    m_currentBody->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    boxColumn->addWidget(m_currentBody);
    column->addWidget(box, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_recheck = textButton(QStringLiteral("重新检查"), &DS::Colors::secondaryText, state);
    m_recheck->setSymbol(QStringLiteral("arrow.clockwise"), 12);
    m_recheck->setFont(DS::Fonts::ui(12));
    buttons->addWidget(m_recheck);
    auto *done = primaryButton(QStringLiteral("完成"), state);
    buttons->addWidget(done);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(m_recheck, &DSButton::clicked, &m_model, &VersionHistoryModel::load);
    connect(done, &DSButton::clicked, this, &QDialog::reject);
    return state;
}

QWidget *VersionHistorySheet::buildSplit()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged shut. With minimum widths of 200 and 300 in a sheet 700 wide,
    // the list can grow to 400 less the splitter's handle.
    m_splitter->setChildrenCollapsible(false);
    m_list = new QListWidget(m_splitter);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMinimumWidth(200);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list's current row, which a click and the arrow keys move, is the chosen version:
    // check mark, preview and "恢复此版本" go with it.
    connect(m_list, &QListWidget::currentRowChanged, &m_model, &VersionHistoryModel::select);
    // A row's width and height follow the list's width: the splitter, a scroll bar coming or
    // going.
    m_list->viewport()->installEventFilter(this);

    // Shows the placeholder or the preview, as refreshPreview() decides. "恢复此版本" sits on the
    // preview page, so it is out of reach while no version is chosen.
    m_previewPane = new QStackedWidget(m_splitter);
    m_previewPane->setMinimumWidth(300);
    m_placeholder = new QWidget(m_previewPane);
    auto *placeholder = new QVBoxLayout(m_placeholder);
    placeholder->addWidget(
        plainLabel(QStringLiteral("选择一个版本查看内容"), DS::Fonts::ui(13), &DS::Colors::tertiaryText, m_placeholder),
        0, Qt::AlignCenter);
    m_previewPane->addWidget(m_placeholder);

    m_preview = new QWidget(m_previewPane);
    auto *preview = new QVBoxLayout(m_preview);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(0);
    auto *bar = new QWidget(m_preview);
    bar->setAutoFillBackground(true);
    DSThemeChange::setColor(*bar, QPalette::Window, &DS::Colors::controlBackground);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    m_previewTitle = plainLabel({}, DS::Fonts::ui(13), &DS::Colors::secondaryText, bar);
    barRow->addWidget(m_previewTitle, 1);
    m_restore = primaryButton(QStringLiteral("恢复此版本"), bar);
    barRow->addWidget(m_restore);
    preview->addWidget(bar);
    preview->addWidget(DS::Widgets::separator(m_preview));
    auto *scroll = new QScrollArea(m_preview);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Shown at all times, so the width left for the text does not depend on its height. A bar that
    // came and went would narrow the text, make it taller and so bring about its own need.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *page = new QWidget(scroll);
    m_previewColumn = new QVBoxLayout(page);
    m_previewColumn->setContentsMargins(16, 16, 16, 16);
    m_previewColumn->setSpacing(12);
    m_chips = new QWidget(page);
    m_previewColumn->addWidget(m_chips, 0, Qt::AlignLeft);
    m_previewBody = new VersionPreviewText(page);
    m_previewColumn->addWidget(m_previewBody);
    m_previewColumn->addStretch(1);
    scroll->setWidget(page);
    preview->addWidget(scroll, 1);
    m_previewPane->addWidget(m_preview);

    // The order sets the sides and the indexes: 0 is the list, 1 the preview, which the stretch
    // factor below favours when there is width to spare.
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_previewPane);
    m_splitter->setSizes({240, 460});
    m_splitter->setStretchFactor(1, 1);
    connect(m_restore, &DSButton::clicked, this, &VersionHistorySheet::askRestore);
    return m_splitter;
}

QWidget *VersionHistorySheet::buildNotFound()
{
    auto *state = new QWidget(this);
    auto *column = new QVBoxLayout(state);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("clock.badge.questionmark"), 36, &DS::Colors::secondaryText, state), 0,
                      Qt::AlignHCenter);
    column->addWidget(plainLabel(QStringLiteral("暂时找不到这条笔记的版本历史"), DS::Fonts::ui(14, QFont::DemiBold),
                                 &DS::Colors::primaryText, state),
                      0, Qt::AlignHCenter);
    auto *hint = plainLabel(
        QStringLiteral("可能是这条笔记刚被移动、删除，或者页面状态还没完成刷新。回到时间线后重新点一次版本历史即可。"),
        DS::Fonts::ui(11), &DS::Colors::secondaryText, state);
    hint->setAlignment(Qt::AlignCenter);
    fixWrappedWidth(hint, 300);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    auto *done = primaryButton(QStringLiteral("完成"), state);
    column->addWidget(done, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(done, &DSButton::clicked, this, &QDialog::reject);
    return state;
}

// The list is filled with its signals blocked and so cannot bring the preview along; that is why
// refreshPreview() is called here directly.
void VersionHistorySheet::refresh()
{
    const bool any = !m_model.versions().isEmpty();
    m_count->setText(m_model.countText());
    DSFocusKeeper::setVisible(*m_clear, any);
    // Not yet loaded outranks empty: the versions may be empty before the first answer too, and
    // then the spinner belongs here. Once loaded, three versions give the split and none gives the
    // empty page.
    m_content->setCurrentWidget(!m_model.hasLoaded() ? m_loading : any ? m_versionsPage : m_emptyState);
    refreshBusy();
    refreshList();
    refreshPreview();
}

// Also called from refresh(), so the controls are right at opening and not only after busyChanged.
// "完成" is left alone: the sheet can be closed while a job runs.
void VersionHistorySheet::refreshBusy()
{
    const bool busy = m_model.isBusy();
    // Turned off while a restore or clear runs: the focus stays in the control's place.
    DSFocusKeeper::setEnabled(*m_clear, !busy);
    DSFocusKeeper::setEnabled(*m_restore, !busy);
    DSFocusKeeper::setEnabled(*m_recheck, !busy);
    DSFocusKeeper::setEnabled(*m_list, !busy);
}

void VersionHistorySheet::refreshList()
{
    // Rows going and coming choose nothing.
    const QSignalBlocker quiet(m_list);
    // Unblocked, this could report row -1 to the model's select() and drop the choice. Only the
    // widget's own signals are held back; its internal item model still tells the view of the
    // rows.
    m_list->clear();
    for (int index = 0; index < m_model.versions().size(); ++index) {
        // An item made with the list as its parent appends itself and belongs to the list, so
        // refreshRow() finds it at this index. Row n of the list has to stand for version n of the
        // model.
        new QListWidgetItem(m_list);
        refreshRow(index);
    }
    m_list->setCurrentRow(m_model.selectedIndex());
}

// Replaces the row widget rather than changing it, because a VersionRowView takes its texts and
// its check mark only at construction. The list deletes the widget it held for the item before.
void VersionHistorySheet::refreshRow(int index)
{
    QListWidgetItem *item = m_list->item(index);
    // No item exists at -1 or past the last row. The second test covers a row still in the list
    // whose version is gone from the model.
    if (!item || index >= m_model.versions().size())
        return;
    auto *row = new VersionRowView(m_model.versions().at(index), index == m_model.selectedIndex(), m_list);
    // As wide as the list shows (no wider, whatever the body holds), as tall as that width needs.
    item->setSizeHint(QSize(0, row->heightForWidth(m_list->viewport()->width())));
    m_list->setItemWidget(item, row);
}

void VersionHistorySheet::fitRowsToListWidth()
{
    // The viewport's width, not the list's, which would include the vertical scroll bar.
    const int width = m_list->viewport()->width();
    for (int index = 0; index < m_list->count(); ++index) {
        QListWidgetItem *item = m_list->item(index);
        if (QWidget *row = m_list->itemWidget(item)) {
            const QSize hint(0, row->heightForWidth(width));
            if (item->sizeHint() != hint)
                item->setSizeHint(hint);
        }
    }
    // The list lays its rows out again only when it grows taller, and never narrows a row it
    // laid out wider: at once, at the new width.
    m_list->doItemsLayout();
}

bool VersionHistorySheet::eventFilter(QObject *watched, QEvent *event)
{
    // m_list is null on the sheet without a valid day. The viewport already has its new size when
    // the event arrives, so the rows are measured at the right width. The event is then passed on,
    // as the list needs it for its own resizing.
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitRowsToListWidth();
    return QDialog::eventFilter(watched, event);
}

void VersionHistorySheet::refreshPreview()
{
    const VersionEntry *version = m_model.selectedVersion();
    // The title, chips and body keep their last contents behind the placeholder; the next choice
    // overwrites them.
    if (!version) {
        m_previewPane->setCurrentWidget(m_placeholder);
        return;
    }
    m_previewPane->setCurrentWidget(m_preview);
    m_previewTitle->setText(QStringLiteral("预览 · ") + VersionHistoryModel::timeText(version->timestamp));
    // A widget holds one layout, so the old one has to go before a new one can be installed.
    // Deleting a layout leaves its widgets alive, hence the labels are deleted separately. At
    // first there is no layout, and deleting null does nothing.
    delete m_chips->layout();
    qDeleteAll(m_chips->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly));
    auto *chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(4);
    chips->setAlignment(Qt::AlignLeft);
    // Captures nothing, so it can run again after this method has returned. HexArgb writes the
    // alpha out; without it the 0.1 tint would turn into the solid accent colour and swallow the
    // text, which is accent too.
    const auto chipStyle = [] {
        return QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 6px; }")
            .arg(DS::Colors::withOpacity(DS::Colors::accent(), 0.1).name(QColor::HexArgb),
                 DS::Colors::accent().name(QColor::HexArgb));
    };
    for (const QString &tag : version->memo.tags) {
        // Tags with a leading underscore get no chip: "work" and "_x" give the single chip
        // "#work".
        if (tag.startsWith(QLatin1Char('_')))
            continue;
        QLabel *chip = plainLabel(QLatin1Char('#') + tag, DS::Fonts::ui(11), &DS::Colors::accent, m_chips);
        DSThemeChange::setStyleSheet(*chip, chipStyle);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chips->addWidget(chip);
        chip->show();
    }
    chips->addStretch(1);
    m_chips->setVisible(!version->memo.tags.isEmpty());
    m_previewBody->setText(version->memo.body);
}

QStringList VersionHistorySheet::previewChips() const
{
    QStringList texts;
    // m_chips is null on the sheet without a valid day, and its layout first appears when a
    // version is previewed.
    if (!m_chips || !m_chips->layout())
        return texts;
    for (int index = 0; index < m_chips->layout()->count(); ++index) {
        // The closing stretch is a layout item without a widget: the cast gives null and it is
        // skipped.
        if (auto *chip = qobject_cast<QLabel *>(m_chips->layout()->itemAt(index)->widget()))
            texts.append(chip->text());
    }
    return texts;
}

QMessageBox *VersionHistorySheet::showAlert(const QString &title, const QString &message)
{
    auto *box = new DSAlert(title, message, this);
    // A failed restore or clearing, reported when the write has ended.
    box->setOpensByItself(true);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->addChoice(QStringLiteral("知道了"), QMessageBox::AcceptRole);
    m_alert = box;
    // Returns at once, with the box still up. The box deletes itself on closing, and m_alert, a
    // QPointer, turns null then.
    box->open();
    return box;
}

void VersionHistorySheet::askRestore()
{
    auto *box = new DSAlert(QStringLiteral("恢复此版本？"),
                            QStringLiteral("当前内容将被替换为所选版本。恢复前的版本会自动保存。"), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QAbstractButton *restore = box->addChoice(QStringLiteral("恢复"), QMessageBox::AcceptRole);
    box->setEscapeButton(box->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole));
    // finished comes for a cancelled box too, so the clicked button decides. No version is passed
    // along: the model goes by its own state when the answer arrives, and the window-modal box
    // keeps the list beneath out of reach until then.
    connect(box, &QMessageBox::finished, this, [this, box, restore] {
        if (box->clickedButton() == restore)
            m_model.restore();
    });
    m_alert = box;
    box->open();
}

void VersionHistorySheet::askClear()
{
    auto *box = new DSAlert(QStringLiteral("清空所有版本历史？"), m_model.clearQuestion(), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QAbstractButton *clear = box->addChoice(QStringLiteral("清空"), QMessageBox::DestructiveRole);
    QAbstractButton *cancel = box->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Cancelling is both the default and the escape choice, so neither Return nor Escape clears
    // the history.
    box->setDefaultChoice(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, clear] {
        if (box->clickedButton() == clear)
            m_model.clear();
    });
    m_alert = box;
    box->open();
}
