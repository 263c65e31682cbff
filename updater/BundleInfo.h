#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The application folder's information file, "share/zavelo/Info.json", with the four keys
// both programs read: "CFBundleIdentifier", "CFBundleShortVersionString",
// "CFBundleVersion" (the build number as text) and "CFBundleExecutable" (under "bin/").
// A process's application folder is its executable, links resolved, less "bin/<name>"
// (or "libexec/<name>" for the installer).
class BundleInfo {
public:
    static inline const QString identifier = QStringLiteral("com.corvane.Zavelo");
    static inline const QString relativeInfoPath = QStringLiteral("share/zavelo/Info.json");

    static QString infoPath(const QString &bundlePath);
    // Throws FileError or DecodingError (the file is not a JSON object).
    static QJsonObject read(const QString &bundlePath);

    // An optional sign then ASCII digits only, within 64 bits: "+12" is 12; "12.0", " 12"
    // and "" are not numbers.
    static std::optional<qint64> parseBuildNumber(const QString &text);
    // "CFBundleVersion" as a number; nothing when missing, not text or not a number.
    static std::optional<qint64> buildOf(const QJsonObject &info);

    // The application folder of an executable path, or nothing when it lies in no
    // "bin" or "libexec" folder.
    static std::optional<QString> bundleOfExecutable(const QString &executablePath);
    // This process's application folder (from /proc/self/exe).
    static std::optional<QString> runningBundlePath();
    // The folder of another process (from /proc/<pid>/exe); nothing when it cannot be read.
    static std::optional<QString> bundleOfProcess(qint64 pid);

    // Build number of the running application; 0 when it has none.
    static qint64 currentBuild();
    // "<short version> (<build>)", "?" for a missing short version.
    static QString currentVersionLabel();
    static QString versionLabel(const std::optional<QJsonObject> &info);
};
