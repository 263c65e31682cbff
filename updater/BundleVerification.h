#pragma once

#include "updater/SealKey.h"
#include "updater/UpdateManifest.h"

#include <QString>
#include <optional>

// The two checks of an application folder before it may replace the installed one.
namespace UpdateInstaller {

// Identity (validateIdentity), then the folder against its seal list: anything missing,
// added, changed, with another executable bit, or anything but a file or folder throws
// Failure "应用签名校验失败，已停止安装，请重新构建更新包\n<first differing path>".
void validate(const QString &bundlePath, const UpdateManifest &manifest);

// The seal list is signed by the trusted key. Throws Failure: no readable seal
// "无法读取应用签名"; no key id or no trusted key "本地更新需要使用现有开发者证书签名"; another
// key "更新包签名与当前 Zavelo 不一致"; a bad signature "更新包未通过开发者签名验证".
void validatePublisher(const QString &bundlePath, const std::optional<SealKey> &trustedKey);

} // namespace UpdateInstaller
