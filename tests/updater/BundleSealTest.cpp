/*
 * Runs altered application folders through the two update checks and compares the exact message
 * each gives. A folder is built and sealed in its own temporary root, one change is applied, and
 * then the strict check and the key check both run on that same folder. The second check runs even
 * when the first refuses, so each row also fixes which of the two answers for a kind of damage.
 */
#include "support/TempRoot.h"
#include "updater/UpdateTestKit.h"
#include "updater/BundleVerification.h"
#include "updater/UpdateFailure.h"
#include "updater/UpdateFileReader.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Turns the result into text so that one comparison covers success and refusal. Only Failure is
// caught; another exception type leaves the helper and fails the test.
QString BundleSealTestOutcome(const std::function<void()> &call)
{
    try {
        call();
    } catch (const UpdateInstaller::Failure &failure) {
        return failure.message();
    }
    return QStringLiteral("accepted");
}

} // namespace

// Each case changes a freshly sealed folder and expects what the strict check
// (validate) and then the key check (validatePublisher) say.
TEST(BundleSealTest, SealedFoldersAreAcceptedOnlyAsMade)
{
    // Ends in a newline because the rows append the relative path of the entry at fault, such as
    // lib/extra.so.
    const QString mismatch = QStringLiteral("应用签名校验失败，已停止安装，请重新构建更新包\n");
    const struct {
        const char *label;
        std::function<void(const QString &bundle)> change;
        QString strict;
        QString publisher;
        bool trustKey = true;
    } cases[] = {
        {"as made", [](const QString &) {}, QStringLiteral("accepted"), QStringLiteral("accepted")},
        {"one changed byte", [](const QString &b) {
             // ReadWrite opens without truncating, so the write replaces the byte at offset 0 and
             // leaves the rest of the file alone.
             QFile f(b + QStringLiteral("/lib/libdemo.so"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("L");
         }, mismatch + QStringLiteral("lib/libdemo.so"), QStringLiteral("accepted")},
        {"an extra file", [](const QString &b) { UpdateTestKit::writeFile(b + QStringLiteral("/lib/extra.so"), "x"); },
         mismatch + QStringLiteral("lib/extra.so"), QStringLiteral("accepted")},
        {"a missing file", [](const QString &b) { QFile::remove(b + QStringLiteral("/lib/libdemo.so")); },
         mismatch + QStringLiteral("lib/libdemo.so"), QStringLiteral("accepted")},
        {"a lost executable bit", [](const QString &b) {
             // The main program gets the identity message instead of the mismatch one that a
             // library gets in the next row.
             QFile::setPermissions(b + QStringLiteral("/bin/Zavelo"), QFile::ReadOwner | QFile::WriteOwner);
         }, QStringLiteral("更新包的应用身份、版本或可执行文件不正确，已停止安装"), QStringLiteral("accepted")},
        {"a lost executable bit on a library", [](const QString &b) {
             // The second seal records lib/tool as part of the folder. Without it the file would
             // count as an extra one and give the same message for the wrong reason.
             UpdateTestKit::writeFile(b + QStringLiteral("/lib/tool"), "t", true);
             BundleSeal::seal(b, UpdateTestKit::privateKey());
             QFile::setPermissions(b + QStringLiteral("/lib/tool"), QFile::ReadOwner | QFile::WriteOwner);
         }, mismatch + QStringLiteral("lib/tool"), QStringLiteral("accepted")},
        {"a link to a sealed file", [](const QString &b) {
             // The old file has to go first, since QFile::link does not replace an existing name.
             QFile::remove(b + QStringLiteral("/lib/libdemo.so"));
             ASSERT_TRUE(QFile::link(b + QStringLiteral("/bin/Zavelo"), b + QStringLiteral("/lib/libdemo.so")));
         }, mismatch + QStringLiteral("lib/libdemo.so"), QStringLiteral("accepted")},
        {"a FIFO", [](const QString &b) {
             // Opening a FIFO for reading blocks while nobody writes to it, so the check has to
             // report it without reading it.
             ASSERT_EQ(::mkfifo(QFile::encodeName(b + QStringLiteral("/lib/pipe")).constData(), 0600), 0);
         }, mismatch + QStringLiteral("lib/pipe"), QStringLiteral("accepted")},
        {"another key", [](const QString &b) { BundleSeal::seal(b, UpdateTestKit::otherPrivateKey()); },
         QStringLiteral("accepted"), QStringLiteral("更新包签名与当前 Zavelo 不一致")},
        {"a changed seal list", [](const QString &b) {
             const QString list = b + QLatin1Char('/') + BundleSeal::listPath;
             QByteArray bytes = UpdateFileReader::read(list);
             // The added space leaves the JSON meaning as it was, so the strict check still
             // passes, but the signed bytes are different.
             bytes.replace("\"executable\":true", "\"executable\":true ");
             UpdateTestKit::writeFile(list, bytes);
         }, QStringLiteral("accepted"), QStringLiteral("更新包未通过开发者签名验证")},
        {"no key id", [](const QString &b) {
             // The list is rebuilt from the unchanged folder, so the strict check still finds its
             // entries in order and only the key check objects.
             UpdateTestKit::writeFile(b + QLatin1Char('/') + BundleSeal::listPath,
                                      BundleSeal::describe(BundleSeal::survey(b), QString()));
         }, QStringLiteral("accepted"), QStringLiteral("本地更新需要使用现有开发者证书签名")},
        {"no trusted key built in", [](const QString &) {}, QStringLiteral("accepted"),
         QStringLiteral("本地更新需要使用现有开发者证书签名"), false},
        {"no seal", [](const QString &b) {
             QFile::remove(b + QLatin1Char('/') + BundleSeal::listPath);
             QFile::remove(b + QLatin1Char('/') + BundleSeal::signaturePath);
         }, mismatch + BundleSeal::listPath, QStringLiteral("无法读取应用签名")},
    };
    for (const auto &c : cases) {
        TempRoot root;
        const QString bundle = root.filePath(QStringLiteral("Zavelo.app"));
        UpdateTestKit::makeBundle(bundle, QStringLiteral("4.3.1"), 12);
        // Sealing must come before the change; a seal made afterwards would take the altered state
        // as the correct one.
        BundleSeal::seal(bundle, UpdateTestKit::privateKey());
        // A failed ASSERT inside a change function returns only from that function, so the checks
        // below still run for the row.
        c.change(bundle);
        const UpdateManifest manifest = UpdateTestKit::manifest(QStringLiteral("4.3.1"), 12);
        EXPECT_EQ(BundleSealTestOutcome([&] { UpdateInstaller::validate(bundle, manifest); }), c.strict) << c.label;
        const std::optional<SealKey> key = c.trustKey ? std::optional<SealKey>(UpdateTestKit::trustedKey()) : std::nullopt;
        EXPECT_EQ(BundleSealTestOutcome([&] { UpdateInstaller::validatePublisher(bundle, key); }), c.publisher) << c.label;
    }
}
