#pragma once

#include "Core/Storage/DiskPaths.h"

#include <QProcessEnvironment>
#include <QString>

// Which folder the application works on, decided once from the process environment.
//
// A UI-test run (ZAVELO_UI_TESTING exactly "1") works in "Zavelo-UIFixture-" + the fixture
// name (ZAVELO_UI_FIXTURE, else a new UUID) inside the temporary directory, so that runs of
// the same fixture share one folder; a test host (ZAVELO_TEST_HOST present, whatever its
// value) works in "Zavelo-TestHost-" + the process id. Every other run uses the user's data
// folder. The two test kinds never touch the user's data, settings or secrets, but for the
// bot's message log: its page always shows the log of the user's data folder.
struct DataRootChoice {
    enum class Kind { normal, uiFixture, testHost };

    Kind kind = Kind::normal;
    // The test root's folder; empty for the normal root, which DiskPaths::defaultPaths() gives.
    QString testRootPath;

    bool isTestRoot() const { return kind != Kind::normal; }
    // The test root, or the user's data folder (made by the start, ZaveloApp).
    DiskPaths paths() const;

    static DataRootChoice fromEnvironment(const QProcessEnvironment &environment, const QString &temporaryDirectory,
                                          qint64 processId);
    // The process's own environment, QDir::tempPath() and process id.
    static DataRootChoice fromProcess();

    // The fixture name as a folder name: only grapheme clusters that begin with a letter or
    // a number of any script, and "-", in their order ("smoke test/1" gives "smoketest1").
    static QString fixtureFolderName(const QString &fixture);
};
