#pragma once

#include <QString>
#include <QStringList>

// The headers a source file begins with: its first #include, then that header's first
// #include, and so on while the header is one of the build's own (quoted) files; an
// angle-bracket header ends the chain. Only comments, blank lines and "#pragma once" may come
// before each of those includes, so compiling the file with any of them precompiled in front
// of it reads the same text in the same order as compiling it alone.
class IncludeChain {
public:
    // Each header as the line that includes it: `#include "<absolute path>"` for a file found
    // in the source's folder or the quoted and -I folders of `arguments`, `#include <name>` for
    // an angle-bracket header, found by the compiler. `directory` is where relative folders of
    // `arguments` are taken from.
    static QStringList of(const QString &source, const QStringList &arguments, const QString &directory);
};
