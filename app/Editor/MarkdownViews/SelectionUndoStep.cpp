/*
 * Both directions only fill the shared slot, replacing any selection still waiting there; the
 * document stays untouched.
 */
#include "Editor/MarkdownViews/SelectionUndoStep.h"

#include <utility>

SelectionUndoStep::SelectionUndoStep(Handover handover, Ends before, Ends after)
    : m_handover(std::move(handover)), m_before(before), m_after(after)
{
}

void SelectionUndoStep::undo()
{
    *m_handover = m_before;
}

void SelectionUndoStep::redo()
{
    *m_handover = m_after;
}
