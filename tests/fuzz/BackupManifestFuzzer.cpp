// The manifest of an archive chosen for a restore: any bytes either decode or throw
// DecodingError, and a manifest that decodes is written and read back unchanged.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Storage/Backup/BackupManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    BackupManifest manifest;
    try {
        manifest = BackupManifest::fromJson(FuzzInput::bytes(data, size));
    } catch (const DecodingError &) {
        return 0;
    }
    (void)manifest.isRestorable();
    try {
        FuzzCheck::require(BackupManifest::fromJson(manifest.toJson()) == manifest,
                           "a manifest changes when written and read");
    } catch (const DecodingError &error) {
        FuzzCheck::fail(QStringLiteral("a written manifest does not decode: ") + error.message());
    }
    return 0;
}
