/*
 * Reports a broken property and aborts; the range and run checks go through require, which calls
 * fail on a false condition.
 */
#include "FuzzCheck.h"

#include "Editor/Markdown/StyledText.h"

#include <cstdio>
#include <cstdlib>

namespace FuzzCheck {

void fail(const QString &what)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

void require(bool holds, const char *what)
{
    if (!holds)
        fail(QString::fromUtf8(what));
}

void requireWellFormed(const StyledText &styled, const char *what)
{
    // Where the next run must start: runs (0, 2) and (2, 3) leave 5, the required text size.
    qsizetype next = 0;
    const QList<StyledRun> &runs = styled.runs();
    for (qsizetype i = 0; i < runs.size(); ++i) {
        require(runs[i].start == next && runs[i].length > 0, what);
        require(i == 0 || !(runs[i - 1].style == runs[i].style), what);
        next += runs[i].length;
    }
    require(next == styled.text().size(), what);
}

void requireRangeWithin(qsizetype start, qsizetype length, qsizetype size, const char *what)
{
    // Comparing with size - start avoids overflow in start + length.
    require(start >= 0 && length >= 0 && start <= size && length <= size - start, what);
}

} // namespace FuzzCheck
