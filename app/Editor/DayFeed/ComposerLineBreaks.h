#pragma once

#include <QString>

// The line breaks of the composer's text, which size its editor and turn focus writing on:
// line feeds, carriage returns and the other Unicode line breaks, "\r\n" being one.
namespace ComposerLineBreaks {

// The breaks of `text`, counted up to `most`: a long text is read only as far as needed.
int countUpTo(const QString &text, int most);

} // namespace ComposerLineBreaks
