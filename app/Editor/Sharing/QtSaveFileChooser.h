#pragma once

#include "Editor/Sharing/SaveFileChooser.h"

#include <memory>

// The save panel: the application's file dialog (DSFileDialog), modal to its window (opened
// with open(), so the event loop keeps running), deleted once answered. It opens in the home
// folder, then in the folder of the last file saved through it (its target's saved()).
class QtSaveFileChooser final : public SaveFileChooser {
public:
    void choose(QWidget *window, const SaveFileRequest &request,
                std::function<void(std::optional<SaveTarget> target)> done) override;

    QString startFolder() const;

private:
    // Shared with the panels' answers, whose files may be written after the chooser has gone.
    std::shared_ptr<QString> m_lastFolder = std::make_shared<QString>();
};
