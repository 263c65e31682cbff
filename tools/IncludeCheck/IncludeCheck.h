#pragma once

#include "tools/IncludeCheck/CompileDatabase.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Compiles each unit on its own, for syntax only, so a header it uses but does not include
// fails it even where the build hid that (a unity batch's earlier files, a precompiled header).
//
// Parsing the same large headers again for every file is most of the cost. The headers a
// file begins with (IncludeChain) are precompiled once for the files that share them and
// their arguments: such a header is read in front of the file exactly as the file itself
// would read it first, so it hides nothing.
class IncludeCheck {
public:
    struct Options {
        QString compiler = QStringLiteral("clang++");
        int jobs = 2;
        // Where the precompiled headers go; emptied first.
        QString workFolder;
        // How many units must begin with a header before it is precompiled for them.
        int sharedBy = 2;
    };
    struct Failure {
        QString source;
        QByteArray output;
    };
    struct Outcome {
        int checked = 0;
        // Units that took a precompiled header of their first lines.
        int precompiled = 0;
        QList<Failure> failures;
    };

    static Outcome run(const QList<CompileDatabase::Unit> &units, const Options &options);
};
