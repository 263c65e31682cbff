#pragma once

#include <QTextDocument>
#include <memory>
#include <optional>

// The last item of one step in a text view's undo history: the selection the step found and
// the one it left. Undoing the step hands back the one it found, redoing it the one it left,
// for the view to put in once the document has finished the step (the document places the
// caret itself afterwards, by the characters it changed). Ending the step, it also keeps the
// next typed character out of it, which an insertion at its end would take.
class SelectionUndoStep : public QAbstractUndoItem {
public:
    // A selection by its two ends, the anchor where it began and the position the caret is at.
    struct Ends {
        int anchor = 0;
        int position = 0;

        bool operator==(const Ends &) const = default;
    };
    // Where the selection an undo or redo brings back waits for its view; shared, so that an
    // item the document keeps after its view went writes where nothing reads.
    using Handover = std::shared_ptr<std::optional<Ends>>;

    SelectionUndoStep(Handover handover, Ends before, Ends after);

    void undo() override;
    void redo() override;

private:
    Handover m_handover;
    Ends m_before;
    Ends m_after;
};
