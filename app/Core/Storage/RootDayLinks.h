#pragma once

#include "Core/Storage/OpenFolder.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>
#include <utility>

// Where the folders of a data root named as days ("2024-03-06") lead, looked at once from
// the open root: what a change must know before it goes through a day folder that is a
// symbolic link. Such a day is changed, in the folder its link leads to, only when that is
// an ordinary folder of the root that no other day reaches. Memos written loose into the
// root, or among the trash entries, versions, backups, notes or settings (a hidden folder,
// "_config"), would show nowhere or be taken for something else; in a folder another day
// also reaches, as its own folder, through a link or a chain of links, each memo would
// show under both days, and a change through one day would rewrite the other's memo. A
// day folder that is no link is its own, whoever else links to it.
class RootDayLinks {
public:
    enum class Verdict {
        // An ordinary folder of the root, this day's alone.
        changes,
        // Out of the root, or nowhere.
        leadsOut,
        // The root itself, a folder under a hidden folder or "_config", or one that another
        // day also reaches.
        notItsOwn,
    };

    // The root's folder of settings (DiskPaths::configDir()), written through a link
    // wherever it leads: no day's.
    static constexpr char configFolderName[] = "_config";

    // Lists the open root `root`, which must stay open while this is used, once. Throws
    // FileError when it cannot be listed.
    explicit RootDayLinks(const OpenFolder &root);

    // The entries of the root named as days that are symbolic links.
    const QStringList &linkedDays() const { return m_linkedDays; }
    // Whether a change may go through the day folder `name`, a link of the root, to the
    // folder `target` that opening it gave: decided on that open folder, not on its path,
    // so a link swapped meanwhile is judged where it now leads.
    Verdict verdict(const QString &name, int target) const;
    // verdict() of the link `name` of the root, opened now; nothing when it opens no folder
    // for another reason than leading nowhere (a link to a file: the change fails at it).
    std::optional<Verdict> verdictOfLink(const QString &name) const;
    // The days that show a folder another day shows first: links to a folder that another
    // day also reaches, when that day's entry is the folder itself or, where every day
    // reaching it is a link, comes earlier. Their memos are that day's files shown a second
    // time, so a walk that must meet each memo file once leaves these days out.
    QStringList repeatingDays() const;

private:
    using Identity = std::pair<dev_t, ino_t>;

    int m_root; // the open root's, owned by the caller
    Identity m_rootIdentity{};
    // The folder each entry named as a day reaches, links followed, with their names.
    QHash<Identity, QStringList> m_days;
    // The hidden folders and "_config", and where those that are links lead.
    QSet<Identity> m_ownFolders;
    QStringList m_linkedDays;
};
