#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

// Names the kind of each file a file dialog lists, and picks its icon, from the file's name
// alone. Qt's own provider reads the first bytes of a file whose name does not settle its
// kind, on the main thread, as the dialog lists a folder or completes a typed path: a file
// whose read never returns (a kernel log, a file of a hung network mount) froze the whole
// application. Folders and drives keep the style's icons and Qt's names.
class DSNameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

private:
    QMimeType kindByName(const QFileInfo &info) const;

    QMimeDatabase m_kinds;
};
