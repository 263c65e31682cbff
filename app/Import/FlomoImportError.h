#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QtGlobal>

// A flomo export that cannot be imported; the message is the user's text.
class FlomoImportError : public ZaveloError {
public:
    using ZaveloError::ZaveloError;

    static FlomoImportError zipTooSmall() { return FlomoImportError(QStringLiteral("ZIP 文件过小")); }
    static FlomoImportError noPageInZip() { return FlomoImportError(QStringLiteral("ZIP 中没有找到 HTML 文件")); }
    static FlomoImportError noMemos() { return FlomoImportError(QStringLiteral("没有找到可导入的笔记")); }
    // The chosen archive was rewritten or cut while it was being read.
    static FlomoImportError archiveChanged()
    {
        return FlomoImportError(QStringLiteral("ZIP 文件在读取时被改动，请等它写完后重新选择"));
    }

    // An archive refused whole for `reason`: more entries than an export holds, entries
    // sharing their data.
    static FlomoImportError zipRefused(const QString &reason)
    {
        return FlomoImportError(QStringLiteral("ZIP 文件无法导入：") + reason);
    }
    // More entries than an export holds; `reason` names both numbers.
    static FlomoImportError tooManyEntries(const QString &reason) { return zipRefused(reason); }

    // Why the archive gave no page although it may hold one, told as it happened.
    // The archive is split over several files, or its directory gave way while read.
    static FlomoImportError zipDamaged()
    {
        return FlomoImportError(QStringLiteral("ZIP 文件已损坏或不是有效的 ZIP 格式，无法读出其中的 HTML 文件"));
    }
    // A page entry whose stored name is not UTF-8 (a tool wrote it in a local code page).
    static FlomoImportError pageNameNotUtf8()
    {
        return FlomoImportError(QStringLiteral("ZIP 中的文件名不是 UTF-8 编码，无法读取其中的 HTML 文件"));
    }
    // The page is read whole, so its size is bounded like a media file's read.
    static FlomoImportError pageTooLarge(qint64 limit)
    {
        const QString size = limit >= (qint64(1) << 20) ? QStringLiteral("%1 MB").arg(limit >> 20)
                                                        : QStringLiteral("%1 字节").arg(limit);
        return FlomoImportError(QStringLiteral("ZIP 中的 HTML 文件超过 %1，无法导入").arg(size));
    }
    static FlomoImportError pageEncrypted()
    {
        return FlomoImportError(QStringLiteral("ZIP 中的 HTML 文件已加密，无法读取"));
    }
    static FlomoImportError pageCompressionUnsupported()
    {
        return FlomoImportError(QStringLiteral("ZIP 中的 HTML 文件使用了不支持的压缩方式，无法读取"));
    }
    static FlomoImportError pageDamaged() { return FlomoImportError(QStringLiteral("ZIP 中的 HTML 文件已损坏，无法读取")); }
    static FlomoImportError pageNotUtf8()
    {
        return FlomoImportError(QStringLiteral("ZIP 中的 HTML 文件不是 UTF-8 编码，无法读取"));
    }
};
