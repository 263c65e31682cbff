#pragma once

#include "Core/Extensions/ZaveloError.h"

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
};
