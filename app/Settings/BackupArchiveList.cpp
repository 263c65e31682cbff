#include "Settings/BackupArchiveList.h"

#include "Core/Extensions/DateFormatters.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSWidgets.h"
#include "Settings/FileSizeText.h"
#include "Settings/SettingsBlocks.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The 定位 of every row goes by this name, so the focus can be handed from row to row.
const QString revealName = QStringLiteral("revealArchive");

QString detailText(const BackupFile &archive)
{
    return DateFormatters::chineseDateTime().string(archive.date) + QStringLiteral(" · ")
        + FileSizeText::format(archive.size);
}

// The nearest control before `widget` in its window's tab chain, outside it; none when
// nothing else in the window takes the focus.
QWidget *focusableBefore(QWidget &widget)
{
    for (QWidget *before = widget.previousInFocusChain(); before != &widget; before = before->previousInFocusChain())
        if (before->focusPolicy() != Qt::NoFocus && !widget.isAncestorOf(before))
            return before;
    return nullptr;
}

} // namespace

BackupArchiveList::BackupArchiveList(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    m_column->addWidget(new SettingsBlocks::Label(QStringLiteral("最近自动备份"), DS::Fonts::ui(11, QFont::DemiBold),
                                                  &DS::Colors::secondaryText, this));
    hide();
}

void BackupArchiveList::setArchives(const QList<BackupFile> &archives, const QString &folder)
{
    m_folder = folder;
    QList<Row> rows;
    for (const BackupFile &archive : archives) {
        const auto kept = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const Row &row) { return row.name == archive.name; });
        Row row = kept == m_rows.cend() ? makeRow(archive.name) : *kept;
        row.detail->setText(detailText(archive));
        rows.append(row);
    }
    // In list order, under the heading.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_column->removeWidget(rows[i].line);
        m_column->insertWidget(int(i) + 1, rows[i].line);
    }
    if (rows.isEmpty())
        DSFocusKeeper::setVisible(*this, false);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row &gone = m_rows[i];
        const bool listed = std::any_of(rows.cbegin(), rows.cend(), [&](const Row &row) { return row.line == gone.line; });
        if (listed)
            continue;
        if (!rows.isEmpty())
            DSFocusKeeper::replace(*gone.line, *rows[std::min(i, rows.size() - 1)].line);
        delete gone.line;
    }
    m_rows = rows;
    orderTabChain();
    if (!rows.isEmpty())
        DSFocusKeeper::setVisible(*this, true);
}

QStringList BackupArchiveList::names() const
{
    QStringList names;
    for (const Row &row : m_rows)
        names.append(row.name);
    return names;
}

BackupArchiveList::Row BackupArchiveList::makeRow(const QString &name)
{
    Row row;
    row.name = name;
    row.line = new QWidget(this);
    auto *layout = new QHBoxLayout(row.line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::primaryText, row.line);
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideMiddle, 380));
    title->setToolTip(name);
    texts->addWidget(title);
    row.detail = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, row.line);
    texts->addWidget(row.detail);
    layout->addLayout(texts, 1);
    row.reveal = DS::Widgets::textButton(QStringLiteral("定位"), &DS::Colors::accent, row.line);
    row.reveal->setObjectName(revealName);
    connect(row.reveal, &QAbstractButton::clicked, this,
            [this, name] { Q_EMIT revealRequested(QDir(m_folder).filePath(name)); });
    layout->addWidget(row.reveal);
    // A row made while the list shows shows at once, ready to take the focus handed to it.
    row.line->show();
    return row;
}

void BackupArchiveList::orderTabChain()
{
    // A row made later stands at the end of its window's tab chain: Tab goes through the
    // rows in list order, from the control before the list.
    QWidget *previous = focusableBefore(*this);
    for (const Row &row : std::as_const(m_rows)) {
        if (previous)
            QWidget::setTabOrder(previous, row.reveal);
        previous = row.reveal;
    }
}
