/*
 * Keeps one card per non-audio attachment of the focus editor's model and arranges them in as many
 * columns as fit. refresh compares the model's names with those last shown, rebuilds the cards on
 * a difference and calls place. A resize calls place alone, which moves the existing cards.
 * Opening an image and removing go to the model, while other files and revealing leave as signals.
 */
#include "Editor/Focus/FocusAttachmentGrid.h"

#include "Editor/Focus/FocusMemoEditorModel.h"
#include "Editor/Media/AttachmentCardView.h"

#include <QGridLayout>
#include <QMenu>
#include <QResizeEvent>

FocusAttachmentGrid::FocusAttachmentGrid(FocusMemoEditorModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setHorizontalSpacing(spacing);
    m_layout->setVerticalSpacing(spacing);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

int FocusAttachmentGrid::columnsFor(int width)
{
    // n columns need 96n + 8(n - 1) points, so the spacing is added once to the width: 400 gives
    // 408 / 104 = 3. A width of 80 gives 0, raised to 1 because place divides by the result.
    return std::max(1, (width + spacing) / (minimumColumnWidth + spacing));
}

void FocusAttachmentGrid::refresh()
{
    const QStringList names = m_model.fileAttachments();
    if (names == m_names && !m_cards.isEmpty() == !names.isEmpty())
        return;
    m_names = names;
    // Deleting a card also deletes its menu, which is its child, and takes it out of the layout.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const QString &name : names) {
        auto *card = new AttachmentCardView(this);
        AttachmentCardView::Content content;
        content.filename = name;
        // A name that could lead out of the day folder shows as a missing file.
        content.filePath = m_model.attachmentFilePath(name).value_or(QString());
        content.description = m_model.attachmentDescription(name);
        const auto original = m_model.originalNames().constFind(name);
        // Set only when the model knows an original name; otherwise the content keeps its default.
        if (original != m_model.originalNames().constEnd())
            content.originalName = *original;
        content.isImage = AttachmentCardView::isPreviewableImage(name);
        content.style = AttachmentCardStyle::regular;
        content.showRemoveButton = true;
        card->setContent(content);
        // A file card fills its column, never wider than one.
        card->setMaximumWidth(maximumColumnWidth + AttachmentCardView::badgeOverhang);
        card->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(card, &AttachmentCardView::openRequested, this, [this, name] { open(name); });
        connect(card, &AttachmentCardView::removeRequested, &m_model,
                [model = &m_model, name] { model->removeAttachment(name); });
        connect(card, &QWidget::customContextMenuRequested, this,
                [this, card](const QPoint &point) { menuFor(card)->popup(card->mapToGlobal(point)); });
        m_cards.append(card);
    }
    // No width gives 0 columns, so place cannot take its early return and lays out the new cards.
    m_columns = 0;
    place();
    setVisible(!names.isEmpty());
    updateGeometry();
}

QMenu *FocusAttachmentGrid::menuFor(AttachmentCardView *card)
{
    // Each card's menu is made on first use and found again as its direct child.
    if (auto *existing = card->findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    const QString name = card->content().filename;
    auto *menu = new QMenu(card);
    if (card->content().isImage)
        menu->addAction(QStringLiteral("查看大图"), this, [this, name] { open(name); });
    menu->addAction(QStringLiteral("在文件管理器中显示"), this, [this, name] { Q_EMIT revealRequested(name); });
    QAction *remove = menu->addAction(QStringLiteral("从笔记移除"), &m_model,
                                      [model = &m_model, name] { model->removeAttachment(name); });
    remove->setProperty("destructive", true);
    return menu;
}

void FocusAttachmentGrid::open(const QString &name)
{
    if (AttachmentCardView::isPreviewableImage(name)) {
        if (const std::optional<QString> path = m_model.attachmentFilePath(name))
            m_model.presentImagePreview(*path);
        // An image the model gives no path for opens nothing; it is not passed on as another kind
        // of file.
        return;
    }
    Q_EMIT openRequested(name);
}

void FocusAttachmentGrid::place()
{
    const int columns = columnsFor(width());
    // Most steps of a resize keep the column count, and the cards then stay in their cells.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (AttachmentCardView *card : m_cards)
        m_layout->removeWidget(card);
    // Filled row by row: with 3 columns, index 4 lands in row 1, column 1. Images keep their own
    // width at the left of the cell; other cards have no horizontal alignment and so fill it.
    for (int index = 0; index < m_cards.size(); ++index)
        m_layout->addWidget(m_cards[index], index / columns, index % columns,
                            m_cards[index]->content().isImage ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignTop);
}

void FocusAttachmentGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}
