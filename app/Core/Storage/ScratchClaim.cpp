/*
 * Keeps a process-wide count of living claims per name behind one mutex. The constructor raises a
 * name's count, the destructor lowers it and both queries read the same table, so claims may
 * begin, end and be asked about on different threads.
 */
#include "Core/Storage/ScratchClaim.h"

#include <QHash>
#include <QMutex>

namespace {

struct ScratchClaims {
    QMutex mutex;
    QHash<QString, int> counts;
};

ScratchClaims &scratchClaims()
{
    // Never torn down: a claim may still end on a queue's thread, or in another static's
    // destructor, while the process exits.
    static ScratchClaims *const claims = new ScratchClaims;
    return *claims;
}

} // namespace

ScratchClaim::ScratchClaim(QString name) : m_name(std::move(name))
{
    ScratchClaims &claims = scratchClaims();
    const QMutexLocker lock(&claims.mutex);
    ++claims.counts[m_name];
}

ScratchClaim::~ScratchClaim()
{
    ScratchClaims &claims = scratchClaims();
    const QMutexLocker lock(&claims.mutex);
    const auto found = claims.counts.find(m_name);
    // Two claims of one name count 2; when the first ends, 1 is left and the name stays claimed.
    // At 0 the entry must go, as isClaimed() tests only whether the key exists.
    if (found != claims.counts.end() && --found.value() <= 0)
        claims.counts.erase(found);
}

bool ScratchClaim::isClaimed(const QString &name)
{
    ScratchClaims &claims = scratchClaims();
    const QMutexLocker lock(&claims.mutex);
    return claims.counts.contains(name);
}

bool ScratchClaim::isAnyClaimed(const QString &prefix)
{
    ScratchClaims &claims = scratchClaims();
    const QMutexLocker lock(&claims.mutex);
    for (auto claim = claims.counts.cbegin(); claim != claims.counts.cend(); ++claim) {
        if (claim.key().startsWith(prefix))
            return true;
    }
    return false;
}
