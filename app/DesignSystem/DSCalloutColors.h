#pragma once

#include <QColor>

namespace DS {

// The colours of the five callout kinds of rendered Markdown, taken from the theme that is
// current when they are first used and kept for the rest of the process.
struct CalloutColors {
    QColor note;      // accent
    QColor tip;       // success
    QColor important; // info
    QColor warning;   // warning
    QColor caution;   // error

    static const CalloutColors &shared();
};

} // namespace DS
