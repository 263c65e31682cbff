// For the test build of the installer only (never installed): the tests make a key pair
// at run time and name its public half in ZAVELO_TEST_UPDATE_PUBLIC_KEY.
#include "updater/Installer/TrustedUpdateKey.h"

#include "updater/UpdateFileReader.h"

#include <QtGlobal>

namespace TrustedUpdateKey {

std::optional<QByteArray> pem()
{
    const QString path = qEnvironmentVariable("ZAVELO_TEST_UPDATE_PUBLIC_KEY");
    if (path.isEmpty())
        return std::nullopt;
    try {
        return UpdateFileReader::read(path, 4096);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace TrustedUpdateKey
