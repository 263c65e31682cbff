#pragma once

#include "Editor/Sharing/SaveTarget.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// What a save panel asks: its title, the name filter ("Markdown (*.md)"), the name it
// proposes and the suffix added to a name typed without one.
struct SaveFileRequest {
    QString title;
    QString nameFilter;
    QString proposedName;
    QString defaultSuffix;
};

// Asks the user where to save a file. The answer comes later through `done`: the chosen
// target, or nullopt when the user cancels. Callers write the chosen file themselves (through
// FileKit::writeAtomically) and report a written file through SaveTarget::saved(), so tests
// inject answers without a window.
//
// Views take the process-wide chooser from shared(); tests replace it with setShared() and
// restore the previous one afterwards.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;

    // `window` is the window the panel is modal to; may be null.
    virtual void choose(QWidget *window, const SaveFileRequest &request,
                        std::function<void(std::optional<SaveTarget> target)> done) = 0;

    // The chooser views use: a QtSaveFileChooser unless replaced.
    static SaveFileChooser &shared();
    // Replaces the shared chooser (null restores the Qt one); returns the one it replaced.
    // The caller keeps ownership and keeps it alive while installed.
    static SaveFileChooser *setShared(SaveFileChooser *chooser);
};
