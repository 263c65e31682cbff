/*
 * Reads an application folder's Info.json and works out which application folder a running process
 * belongs to. The process lookups resolve a /proc link and hand the result to bundleOfExecutable,
 * which goes by path text alone. The queries about the running application build on that lookup
 * and fall back to 0 or "?" instead of throwing, whereas read() lets its errors out.
 */
#include "updater/BundleInfo.h"

#include "updater/UpdateFileReader.h"
#include "updater/UpdateJsonKit.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

QString BundleInfo::infoPath(const QString &bundlePath)
{
    return bundlePath + QLatin1Char('/') + relativeInfoPath;
}

QJsonObject BundleInfo::read(const QString &bundlePath)
{
    return UpdateJsonKit::decodeObject(UpdateFileReader::read(infoPath(bundlePath), 64 * 1024));
}

std::optional<qint64> BundleInfo::parseBuildNumber(const QString &text)
{
    qsizetype index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        index = 1;
    }
    // Empty text and a lone sign both end here, as neither has a digit.
    if (index >= text.size())
        return std::nullopt;
    // Accumulated negatively so that the smallest 64-bit number reads too.
    qint64 value = 0;
    for (; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tests for overflow before it can happen. Division rounds toward zero, so with value
        // -922337203685477580 the digit 8 is accepted and gives exactly the minimum, while for 9
        // the limit is -922337203685477579 and the text is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart: "-9223372036854775808" has returned above, but the
    // same digits without the minus do not fit.
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

std::optional<qint64> BundleInfo::buildOf(const QJsonObject &info)
{
    const QJsonValue value = info.value(QStringLiteral("CFBundleVersion"));
    if (!value.isString())
        return std::nullopt;
    return parseBuildNumber(value.toString());
}

std::optional<QString> BundleInfo::bundleOfExecutable(const QString &executablePath)
{
    // "/opt/Zavelo.app/bin/zavelo" has the folder "/opt/Zavelo.app/bin"; its name is "bin", so the
    // result is "/opt/Zavelo.app".
    const QFileInfo executable(executablePath);
    const QFileInfo folder(executable.path());
    if (folder.fileName() != QLatin1String("bin") && folder.fileName() != QLatin1String("libexec"))
        return std::nullopt;
    return folder.path();
}

std::optional<QString> BundleInfo::bundleOfProcess(qint64 pid)
{
    // The canonical path is empty when the link cannot be resolved, for instance because the
    // process has ended.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    if (exe.isEmpty())
        return std::nullopt;
    return bundleOfExecutable(exe);
}

std::optional<QString> BundleInfo::runningBundlePath()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty())
        return std::nullopt;
    return bundleOfExecutable(exe);
}

namespace {

// A missing folder and an unreadable Info.json both become nothing, so callers need no error
// handling.
std::optional<QJsonObject> BundleInfoOfRunningApp()
{
    const std::optional<QString> bundle = BundleInfo::runningBundlePath();
    if (!bundle)
        return std::nullopt;
    try {
        return BundleInfo::read(*bundle);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

qint64 BundleInfo::currentBuild()
{
    const std::optional<QJsonObject> info = BundleInfoOfRunningApp();
    return info ? buildOf(*info).value_or(0) : 0;
}

QString BundleInfo::versionLabel(const std::optional<QJsonObject> &info)
{
    // Version "4.3.1" with build "57" gives "4.3.1 (57)"; no information at all gives "? (0)".
    QString shortVersion = QStringLiteral("?");
    qint64 build = 0;
    if (info) {
        const QJsonValue value = info->value(QStringLiteral("CFBundleShortVersionString"));
        if (value.isString())
            shortVersion = value.toString();
        build = buildOf(*info).value_or(0);
    }
    return shortVersion + QStringLiteral(" (") + QString::number(build) + QLatin1Char(')');
}

QString BundleInfo::currentVersionLabel()
{
    return versionLabel(BundleInfoOfRunningApp());
}
