/*
 * Sets up a file dialog, runs it and filters what it returns. showPicker() ties the steps
 * together: configure() before the dialog runs, chosenFiles() on its result afterwards. The
 * filtering works on plain values and needs no dialog.
 */
#include "Core/Ui/AttachmentPicker.h"

#include "DesignSystem/DSFileDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMimeDatabase>

namespace AttachmentPicker {
namespace {

QString imagesFilter()
{
    return QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.heic *.heif *.webp *.bmp *.tif *.tiff *.svg *.avif *.ico)");
}

} // namespace

QStringList nameFilters(bool onlyImages)
{
    if (onlyImages)
        return {imagesFilter()};
    // Any file may be attached; the narrower filters only help finding one.
    return {QStringLiteral("所有文件 (*)"), imagesFilter(), QStringLiteral("PDF 文档 (*.pdf)"),
            QStringLiteral("纯文本 (*.txt *.text *.md *.markdown)")};
}

void configure(QFileDialog &dialog, bool onlyImages)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(nameFilters(onlyImages));
    // The first filter is the preselected one, so the order in nameFilters() matters: all files
    // come first unless only images are wanted.
    dialog.selectNameFilter(nameFilters(onlyImages).constFirst());
    dialog.setWindowTitle(onlyImages ? QStringLiteral("选择图片") : QStringLiteral("选择附件"));
}

QList<QUrl> chosenFiles(int dialogResult, const QList<QUrl> &selected, bool onlyImages)
{
    if (dialogResult != QDialog::Accepted)
        return {};
    QList<QUrl> chosen;
    for (const QUrl &url : selected) {
        // Tested first, since toLocalFile() below gives an empty path for any other URL.
        if (!url.isLocalFile())
            continue;
        if (onlyImages && !isImageFile(url.toLocalFile()))
            continue;
        chosen.append(url);
    }
    return chosen;
}

bool isImageFile(const QString &path)
{
    return QMimeDatabase().mimeTypeForFile(path).name().startsWith(QLatin1String("image/"));
}

QList<QUrl> showPicker(bool onlyImages, QWidget *parent)
{
    DSFileDialog dialog(DSFileDialog::Purpose::open, QString(), parent ? parent : QApplication::activeWindow());
    configure(dialog, onlyImages);
    // Blocks until the dialog is closed, so the dialog on the stack is still there when its
    // selection is read.
    const int result = dialog.exec();
    return chosenFiles(result, dialog.selectedUrls(), onlyImages);
}

} // namespace AttachmentPicker
