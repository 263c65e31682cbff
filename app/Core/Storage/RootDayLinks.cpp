#include "Core/Storage/RootDayLinks.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"

#include <QByteArray>
#include <QFile>
#include <QLatin1String>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::pair<dev_t, ino_t> identityOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino};
}

} // namespace

RootDayLinks::RootDayLinks(const OpenFolder &root) : m_root(root.fd())
{
    struct stat info {};
    if (::fstat(m_root, &info) != 0)
        FileError::throwFromErrno(FileError::Kind::readFailed, root.path());
    m_rootIdentity = identityOf(info);
    // One status per day folder: what a plain folder reaches is itself, a link the folder
    // at its end, however many links lead there.
    for (const FileKit::FolderEntry &entry : root.entries(true)) {
        const QByteArray name = QFile::encodeName(entry.name);
        if (DateKit::parseDay(entry.name)) {
            if (entry.kind == FileKit::EntryKind::link)
                m_linkedDays.append(entry.name);
            else if (entry.kind != FileKit::EntryKind::folder)
                continue;
            if (::fstatat(m_root, name.constData(), &info, 0) == 0 && S_ISDIR(info.st_mode))
                m_days[identityOf(info)].append(entry.name);
        } else if (entry.name.startsWith(QLatin1Char('.')) || entry.name == QLatin1String(configFolderName)) {
            // The folder itself, or the one its link leads to.
            if (::fstatat(m_root, name.constData(), &info, 0) == 0 && S_ISDIR(info.st_mode))
                m_ownFolders.insert(identityOf(info));
        }
    }
}

RootDayLinks::Verdict RootDayLinks::verdict(const QString &name, int target) const
{
    struct stat here {};
    if (::fstat(target, &here) != 0)
        return Verdict::leadsOut; // where it leads cannot be told
    if (identityOf(here) == m_rootIdentity)
        return Verdict::notItsOwn;
    for (const QString &other : m_days.value(identityOf(here))) {
        if (other != name)
            return Verdict::notItsOwn;
    }
    // Climbed through the folder's real parents up to the root: none of them may be a
    // hidden folder or the settings.
    UniqueFd climbed(-1);
    int current = target;
    for (;;) {
        if (identityOf(here) == m_rootIdentity)
            return Verdict::changes;
        if (m_ownFolders.contains(identityOf(here)))
            return Verdict::notItsOwn;
        UniqueFd parent(::openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!parent.isValid() || ::fstat(parent.get(), &above) != 0)
            return Verdict::leadsOut;
        if (identityOf(above) == identityOf(here))
            return Verdict::leadsOut; // the top, its own parent
        climbed = std::move(parent);
        current = climbed.get();
        here = above;
    }
}

std::optional<RootDayLinks::Verdict> RootDayLinks::verdictOfLink(const QString &name) const
{
    const UniqueFd target(::openat(m_root, QFile::encodeName(name).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!target.isValid()) {
        if (errno == ENOENT || errno == ELOOP)
            return Verdict::leadsOut;
        return std::nullopt;
    }
    return verdict(name, target.get());
}

QStringList RootDayLinks::repeatingDays() const
{
    QStringList repeating;
    for (const QStringList &names : m_days) {
        if (names.size() < 2)
            continue;
        // Day names sort as their dates do.
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        const auto own = std::find_if(sorted.cbegin(), sorted.cend(),
                                      [this](const QString &name) { return !m_linkedDays.contains(name); });
        const QString shown = own != sorted.cend() ? *own : sorted.first();
        for (const QString &name : sorted) {
            if (name != shown)
                repeating.append(name);
        }
    }
    return repeating;
}
