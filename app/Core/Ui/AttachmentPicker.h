#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class QFileDialog;
class QWidget;

// The one open dialog for choosing attachment files, shared by the composer and the memo
// card: several files, no folders; pictures only, or any file (pictures, PDF and plain
// text offered as narrower filters).
namespace AttachmentPicker {

// Shows the dialog modally over `parent` (the active window when none is given) and
// returns the chosen local files in the dialog's order, or nothing when cancelled.
QList<QUrl> showPicker(bool onlyImages, QWidget *parent = nullptr);

// The dialog's settings, apart from showing it.
void configure(QFileDialog &dialog, bool onlyImages);
QStringList nameFilters(bool onlyImages);

// What a finished dialog yields: nothing unless it was accepted; with `onlyImages`, files
// that are no pictures (typed into the name field past the filter) are left out.
QList<QUrl> chosenFiles(int dialogResult, const QList<QUrl> &selected, bool onlyImages);

// A picture by its MIME type (name and content), e.g. PNG, JPEG, HEIC, WebP, SVG.
bool isImageFile(const QString &path);

} // namespace AttachmentPicker
