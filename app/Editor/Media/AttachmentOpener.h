#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Opens an attachment file in its default application or shows it in the file manager.
// Programs are never started from a memo: a file with the execute bit, an ELF binary, a
// "#!" script, a ".desktop" launcher or an AppImage is shown in its folder instead.
class AttachmentOpener {
public:
    // The platform calls, replaceable for tests.
    struct Platform {
        // QDesktopServices::openUrl of a local file.
        std::function<bool(const QString &path)> openFile;
        // org.freedesktop.FileManager1 ShowItems for that one file.
        std::function<bool(const QString &path)> showInFileManager;
        // QDesktopServices::openUrl of a folder.
        std::function<bool(const QString &folder)> openFolder;
    };

    // Opens the file, or, for a program, reveals it and returns the notice to show
    // ("出于安全考虑，未直接打开可执行文件：" + name). `window` is the window that asked.
    static std::optional<QString> open(const QString &path, QWidget *window = nullptr);
    // Shows the file selected in the file manager, else opens its folder.
    static void reveal(const QString &path);

    // Whether opening the file could start a program. Reads at most the first 4 bytes.
    static bool isExecutable(const QString &path);
    static QString executableNotice(const QString &path);

    // Replaces the platform calls; the previous ones are returned so tests can restore them.
    static Platform setPlatform(Platform platform);
    static Platform qtPlatform();
};
