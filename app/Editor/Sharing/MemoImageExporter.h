#pragma once

#include "Editor/Sharing/MemoImageStyle.h"

#include <QDate>
#include <QString>
#include <functional>

class QWidget;
struct DisplayConfig;
struct Memo;

// Exports one memo as a PNG image in the card or poster layout: draws it, offers a name in
// the save panel (SaveFileChooser::shared()) and writes the chosen file whole or not at
// all. Main thread; returns before the user answers.
class MemoImageExporter {
public:
    using ErrorHandler = std::function<void(const QString &message)>;

    // The text the image shows: the body without the text kept from before an AI rewrite.
    static QString exportText(const Memo &memo);

    // `displayConfig` is the card's and never changes the image: a memo always gives the
    // same picture. `window` is the panel's parent (may be null). Failures reach `onError`
    // (may be empty): a memo too long to draw, a file that cannot be written. A cancelled
    // panel writes and reports nothing.
    static void exportImage(const Memo &memo, const QDate &date, MemoImageStyle style,
                            const DisplayConfig &displayConfig, QWidget *window, const ErrorHandler &onError);
};
