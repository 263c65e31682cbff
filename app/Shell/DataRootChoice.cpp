/*
 * Turns environment variables into the choice of folder a run works on, and that choice into disk
 * paths. fromProcess() feeds the real environment to fromEnvironment(), which takes the variables,
 * the temporary directory and the process id as arguments and so can be tried with made-up values.
 * paths() then reads the stored result without looking at the environment again.
 */
#include "Shell/DataRootChoice.h"

#include "Core/Extensions/TextKit.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const QString uiTestingVariable = QStringLiteral("ZAVELO_UI_TESTING");
const QString uiFixtureVariable = QStringLiteral("ZAVELO_UI_FIXTURE");
const QString testHostVariable = QStringLiteral("ZAVELO_TEST_HOST");

bool keepsCluster(const QString &cluster)
{
    if (cluster == QLatin1String("-"))
        return true;
    // The first code point decides for the whole cluster, so a letter keeps its combining accents.
    // UCS-4 lets a letter stored as a surrogate pair count as one; an empty cluster gives 0 and is
    // dropped.
    const char32_t first = cluster.toUcs4().value(0);
    return QChar::isLetterOrNumber(first);
}
} // namespace

DataRootChoice DataRootChoice::fromEnvironment(const QProcessEnvironment &environment, const QString &temporaryDirectory,
                                               qint64 processId)
{
    // Only the exact text "1" turns UI-test mode on; "true" or "yes" leave it off.
    const bool uiTesting = environment.value(uiTestingVariable) == QLatin1String("1");
    if (!uiTesting && !environment.contains(testHostVariable))
        return {};

    const QDir temporary(temporaryDirectory);
    // Tested before the host variable, so UI-test mode wins when both are set.
    if (uiTesting) {
        const QString fixture =
            environment.contains(uiFixtureVariable) ? environment.value(uiFixtureVariable) : TextKit::newUuidText();
        return {Kind::uiFixture, temporary.filePath(QStringLiteral("Zavelo-UIFixture-") + fixtureFolderName(fixture))};
    }
    return {Kind::testHost, temporary.filePath(QStringLiteral("Zavelo-TestHost-") + QString::number(processId))};
}

DataRootChoice DataRootChoice::fromProcess()
{
    return fromEnvironment(QProcessEnvironment::systemEnvironment(), QDir::tempPath(), QCoreApplication::applicationPid());
}

DiskPaths DataRootChoice::paths() const
{
    return isTestRoot() ? DiskPaths(testRootPath) : DiskPaths::defaultPaths();
}

QString DataRootChoice::fixtureFolderName(const QString &fixture)
{
    const QList<qsizetype> boundaries = TextKit::graphemeBoundaries(fixture);
    QString kept;
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        const QString cluster = fixture.mid(boundaries[i], boundaries[i + 1] - boundaries[i]);
        if (keepsCluster(cluster))
            kept += cluster;
    }
    return kept;
}
