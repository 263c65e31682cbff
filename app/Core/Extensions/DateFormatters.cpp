/*
 * Hands out one long-lived formatter per pattern. Each accessor keeps a reference in a
 * function-local static, so concurrent first calls still construct one object and later calls
 * return that same object. The purely numeric patterns go through posix(), which fixes the C
 * locale so that the text does not follow the user's regional settings.
 */
#include "Core/Extensions/DateFormatters.h"

namespace DateFormatters {
namespace {
// Never destroyed, so a formatter stays usable by work still running at process exit.
SafeDateFormatter &posix(const char *pattern)
{
    // Allocates on every call, so the result must be kept in a static, as the accessors do.
    return *new SafeDateFormatter(QString::fromLatin1(pattern), QLocale::c());
}
} // namespace

SafeDateFormatter &isoDate()
{
    static SafeDateFormatter &formatter = posix("yyyy-MM-dd");
    return formatter;
}

SafeDateFormatter &isoDateTime()
{
    static SafeDateFormatter &formatter = posix("yyyy-MM-dd HH:mm:ss");
    return formatter;
}

SafeDateFormatter &timeOnly()
{
    static SafeDateFormatter &formatter = posix("HH:mm");
    return formatter;
}

SafeDateFormatter &yearOnly()
{
    static SafeDateFormatter &formatter = posix("yyyy");
    return formatter;
}

SafeDateFormatter &monthOnly()
{
    static SafeDateFormatter &formatter = posix("MM");
    return formatter;
}

SafeDateFormatter &fileNameTimestamp()
{
    static SafeDateFormatter &formatter = posix("yyyy-MM-dd_HHmmss");
    return formatter;
}

SafeDateFormatter &preciseTimestamp()
{
    static SafeDateFormatter &formatter = posix("yyyyMMddHHmmsszzz");
    return formatter;
}

SafeDateFormatter &exportDateTime()
{
    static SafeDateFormatter &formatter = posix("yyyy-MM-dd HH:mm");
    return formatter;
}

SafeDateFormatter &chineseDateTime()
{
    // Single letters print no leading zero: 5 March 2025 at 09:05 gives "2025.3.5 9:05".
    static SafeDateFormatter &formatter =
        *new SafeDateFormatter(QStringLiteral("yyyy.M.d H:mm"), QLocale(QLocale::Chinese, QLocale::China));
    return formatter;
}
} // namespace DateFormatters
