#pragma once

#include "Editor/Sharing/SaveFileChooser.h"

// The save panel of the desktop: a QFileDialog, modal to its window (opened with open(),
// so the event loop keeps running), deleted once answered.
class QtSaveFileChooser final : public SaveFileChooser {
public:
    void choose(QWidget *window, const SaveFileRequest &request,
                std::function<void(std::optional<QString> path)> done) override;
};
