#pragma once

#include "Editor/Sharing/MemoImageStyle.h"

#include <QDate>
#include <QString>
#include <functional>

class QWidget;
struct DisplayConfig;
struct Memo;

// Exports one memo as a PNG image in the card or poster layout: draws it (a "正在导出…" toast
// over the card meanwhile), offers a name in the save panel (SaveFileChooser::shared()) and
// writes the chosen file whole or not at all. Main thread; returns before the image is made.
// Encoding and writing the file run on the worker pool.
class MemoImageExporter {
public:
    using ErrorHandler = std::function<void(const QString &message)>;

    // The text the image shows: the body without the text kept from before an AI rewrite.
    static QString exportText(const Memo &memo);

    // `displayConfig` is the card's and never changes the image: a memo always gives the
    // same picture. `host` is the card the export starts from (may be null): the progress
    // shows over it, and the panel opens over its window. Failures reach `onError` (may be
    // empty): a memo too long to draw, said as soon as that is certain, and a file that
    // cannot be written. A cancelled panel writes and reports nothing.
    static void exportImage(const Memo &memo, const QDate &date, MemoImageStyle style,
                            const DisplayConfig &displayConfig, QWidget *host, const ErrorHandler &onError);
};
