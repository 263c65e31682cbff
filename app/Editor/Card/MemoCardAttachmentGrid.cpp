/*
 * Shows a card's non-audio attachments as child widgets placed by hand, one for each distinct
 * stored name. refresh() compares the memo's names with the existing cells, deletes, keeps or
 * creates cells accordingly, gives each its content and lays them out. The grid does not watch the
 * model, so refresh() has to be called after the memo changes. Clicks, drops and menu entries go
 * to MemoCardAttachmentActions or the downloader, and the grid never edits the memo itself.
 * heightForWidth() and layoutCells() compute the same arrangement separately and must be changed
 * together.
 */
#include "Editor/Card/MemoCardAttachmentGrid.h"

#include "Core/AttachmentNamingKit.h"
#include "Editor/Card/MemoCardAttachmentActions.h"
#include "Editor/Card/MemoCardAudioActions.h"
#include "Editor/Card/MemoCardDescriptionEditor.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Editor/Media/ZoomableImageModel.h"
#include "Editor/Media/ZoomableImageView.h"
#include "Editor/Sharing/ClipboardWriter.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>

namespace {

const int overhang = 5; // the remove badge's, above and right of each card

// Keeps a missing entry apart from one that holds an empty text, which value() would not.
std::optional<QString> valueOf(const TextMap &map, const QString &key)
{
    const auto found = map.find(key);
    return found != map.end() ? std::optional(found.value()) : std::nullopt;
}

} // namespace

MemoCardAttachmentGrid::MemoCardAttachmentGrid(MemoCardModel *card, QWidget *parent)
    : QWidget(parent), m_card(card), m_actions(new MemoCardAttachmentActions(*card, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The number of thumbnail rows depends on the width, so the parent layout has to ask for the
    // height at each width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_actions, &MemoCardAttachmentActions::previewRequested, this, [this](const ImagePreviewItem &item) {
        ZoomableImageView *viewer = ZoomableImageView::open(item, window());
        // The copier captures nothing, so the viewer can still copy after this grid is gone.
        viewer->model().setCopier([](const QImage &image) { ClipboardWriter::shared().writeImage(image); });
    });
}

AttachmentCardView *MemoCardAttachmentGrid::cell(const QString &storedName) const
{
    return m_cells.value(storedName);
}

void MemoCardAttachmentGrid::refresh()
{
    const MemoCardInputs &inputs = m_card->inputs();
    // Cells are keyed by name, so a name the memo lists twice gets one cell, at its first
    // position.
    QStringList unique;
    for (const QString &name : m_card->otherFiles()) {
        if (!unique.contains(name))
            unique.append(name);
    }
    const MemoCardAttachmentActions::Split split = MemoCardAttachmentActions::split(unique);
    m_images = split.images;
    m_files = split.files;

    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (!unique.contains(it.key())) {
            delete it.value();
            // erase() returns the following entry, which is why only the other branch advances the
            // iterator.
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    // The hovered cell may just have been deleted. If its name stayed, a file of that name added
    // later would show its remove badge without the pointer on it.
    if (!unique.contains(m_hovered))
        m_hovered.clear();
    for (const QString &name : unique) {
        AttachmentCardView *view = m_cells.value(name);
        if (!view)
            view = m_cells.insert(name, makeCell(name)).value();
        AttachmentCardView::Content content;
        content.filename = name;
        content.filePath = MemoCardAudioActions::filePath(inputs, name);
        content.description = valueOf(inputs.memo.attachmentDescriptions(), name);
        content.originalName = valueOf(inputs.memo.originalNames(), name);
        content.isImage = AttachmentCardView::isPreviewableImage(name);
        content.showRemoveButton = name == m_hovered;
        // Kept cells get their content again too, since the description or original name may have
        // changed under the same stored name.
        view->setContent(content);
        // A child created after its parent is already visible stays hidden until it is shown.
        view->show();
    }
    // A changed set of files need not change the grid's size, and then no resize event would place
    // the cells. updateGeometry() tells the parent layout that the wanted height may differ.
    layoutCells(width());
    updateGeometry();
}

// Each connection captures the stored name, so a cell belongs to one name for its whole life. On a
// drop the captured name is the target and the signal brings the dragged one.
AttachmentCardView *MemoCardAttachmentGrid::makeCell(const QString &storedName)
{
    auto *view = new AttachmentCardView(this);
    view->setReorderable(true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &AttachmentCardView::openRequested, this,
            [this, storedName] { m_actions->open(storedName, window()); });
    connect(view, &AttachmentCardView::removeRequested, this, [this, storedName] { m_actions->remove(storedName); });
    connect(view, &AttachmentCardView::hoverChanged, this,
            [this, storedName](bool hovered) { setHovered(storedName, hovered); });
    connect(view, &AttachmentCardView::cellDropped, this,
            [this, storedName](const QString &dragged) { m_actions->reorder(dragged, storedName); });
    connect(view, &QWidget::customContextMenuRequested, this, [this, view, storedName](const QPoint &at) {
        QMenu *menu = makeMenu(storedName);
        // A new menu is made for each right click; without this attribute they would pile up as
        // children of the grid until it is destroyed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view->mapToGlobal(at));
    });
    return view;
}

void MemoCardAttachmentGrid::setHovered(const QString &storedName, bool hovered)
{
    // Entering one cell may be told before leaving another: when B reports true and then A reports
    // false, A is no longer the hovered name and B keeps its badge.
    if (hovered)
        m_hovered = storedName;
    else if (m_hovered == storedName)
        m_hovered.clear();
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        it.value()->setShowRemoveButton(it.key() == m_hovered);
}

QMenu *MemoCardAttachmentGrid::makeMenu(const QString &storedName)
{
    auto *menu = new QMenu(this);
    if (AttachmentCardView::isPreviewableImage(storedName)) {
        menu->addAction(QStringLiteral("查看大图"), this,
                        [this, storedName] { m_actions->open(storedName, window()); });
        menu->addAction(QStringLiteral("复制图片"), this, [this, storedName] { m_actions->copyImage(storedName); });
    }
    // The inputs are read when the entry is chosen, not when the menu is made.
    menu->addAction(QStringLiteral("下载文件"), this,
                    [this, storedName] { m_downloader.download(m_card->inputs(), storedName, window()); });
    menu->addAction(QStringLiteral("编辑描述"), this, [this, storedName] { editDescription(storedName); });
    menu->addAction(QStringLiteral("在文件管理器中显示"), this, [this, storedName] { m_actions->reveal(storedName); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("从笔记移除"), this, [this, storedName] { m_actions->remove(storedName); });
    return menu;
}

void MemoCardAttachmentGrid::editDescription(const QString &storedName)
{
    const Memo &memo = m_card->memo();
    const QString name = AttachmentNamingKit::displayName(storedName, valueOf(memo.originalNames(), storedName));
    // The editor's answer may come after the grid and its actions are gone, so they are held
    // through a QPointer. setDescription() then starts from the memo the card has at that moment,
    // not from the one read here.
    QPointer<MemoCardAttachmentActions> actions(m_actions);
    MemoCardDescriptionEditor::open(name, memo.attachmentDescriptions().value(storedName), this,
                                    [actions, storedName](const QString &text) {
                                        if (actions)
                                            actions->setDescription(storedName, text);
                                    });
}

// n columns need n * 72 + (n - 1) * 8, hence the one spacing added to the width: 320 gives 328 /
// 80 = 4. At least one column is returned, so callers can divide by it.
int MemoCardAttachmentGrid::columnsFor(int width) const
{
    return std::max(1, (width + spacing) / (thumbnailSide + spacing));
}

int MemoCardAttachmentGrid::heightForWidth(int width) const
{
    int height = 0;
    if (!m_images.isEmpty()) {
        const int columns = columnsFor(width);
        // Rounds up: 5 images in 4 columns make 2 rows, and the block is 5 + 2 * 72 + 8 = 157
        // high.
        const int rows = int((m_images.size() + columns - 1) / columns);
        height += overhang + rows * thumbnailSide + (rows - 1) * spacing;
    }
    if (!m_files.isEmpty()) {
        const int cardHeight = AttachmentCardMetrics::of(AttachmentCardStyle::compact).fileCardHeight;
        // The file cards bring their own overhang, which lies within the gap below the thumbnails:
        // 157 becomes 160, the y where layoutCells() puts the first file card.
        if (height > 0)
            height += spacing - overhang;
        // One overhang is enough for the whole column, because that of each later card falls into
        // the spacing above it.
        height += overhang + int(m_files.size()) * cardHeight + int(m_files.size() - 1) * spacing;
    }
    return height;
}

QSize MemoCardAttachmentGrid::sizeHint() const
{
    const int width = 320;
    return QSize(width, heightForWidth(width));
}

QSize MemoCardAttachmentGrid::minimumSizeHint() const
{
    // Wide enough for one thumbnail with its badge.
    return QSize(thumbnailSide + overhang, 0);
}

void MemoCardAttachmentGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCells(width());
}

void MemoCardAttachmentGrid::layoutCells(int width)
{
    const int columns = columnsFor(width);
    // At width 320 the four columns get (320 - 24) / 4 = 74. A single column at width 150 is
    // capped at 96, and one at width 50 still gets 72 and runs past the edge.
    const int columnWidth =
        std::min(maxColumnWidth, std::max(thumbnailSide, (width - (columns - 1) * spacing) / columns));
    int y = 0;
    for (int i = 0; i < m_images.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // Only the column step follows the width; rows are always 80 apart. The cell is moved, not
        // resized.
        if (AttachmentCardView *view = m_cells.value(m_images.at(i)))
            view->move(column * (columnWidth + spacing), row * (thumbnailSide + spacing));
    }
    if (!m_images.isEmpty()) {
        const int rows = int((m_images.size() + columns - 1) / columns);
        // The overhang and spacing terms cancel out to rows * 80, so two rows give 160, in step
        // with heightForWidth().
        y = rows * (thumbnailSide + spacing) - spacing + overhang + spacing - overhang;
    }
    const int cardHeight = AttachmentCardMetrics::of(AttachmentCardStyle::compact).fileCardHeight;
    for (const QString &name : m_files) {
        if (AttachmentCardView *view = m_cells.value(name)) {
            view->setGeometry(0, y, std::min(width, AttachmentCardMetrics::maxFileCardWidth + overhang),
                              cardHeight + overhang);
        }
        y += cardHeight + spacing;
    }
}
