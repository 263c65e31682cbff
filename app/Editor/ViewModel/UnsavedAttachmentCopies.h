#pragma once

#include "Core/Storage/AttachmentManager.h"

#include <QDate>
#include <QFuture>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The files an edit copied into the days of its memo and that no memo lists yet: recorded,
// taken back from a draft, picked, pasted, or brought back with the edit's draft. A discard
// moves them to the attachment trash (unless a memo of their day lists them by then), and
// each copy still on its way does the same once it lands, whether or not the editor is still
// there. Left in the day, such a file is listed by nothing, and the next start would make a
// memo of a recording.
//
// A handle: its copies share one list. Any thread: a copy may land on a worker.
class UnsavedAttachmentCopies {
public:
    explicit UnsavedAttachmentCopies(AttachmentManager manager);

    // A file of `day` the edit put there.
    void add(const QString &name, const QDate &day);
    // The same for the files `landing` answers with, once it has (a failed one adds nothing);
    // the answer goes on unchanged. `namesOf` gives the names an answer stored.
    template <typename T>
    QFuture<T> addOnceLanded(QFuture<T> landing, const QDate &day, std::function<QStringList(const T &)> namesOf)
    {
        return landing.then(QtFuture::Launch::Sync, [shared = m_shared, day, namesOf](T answer) {
            addTo(shared, namesOf(answer), day);
            return answer;
        });
    }
    // The edit is discarded: every copy known and every one still on its way goes to the
    // attachment trash, but those named in `kept` (what the memo listed).
    void discard(const QSet<QString> &kept);

    // Moves the files `names` of `day` to the attachment trash in the background, unless a
    // memo of the day lists them; a failure is logged and keeps the file.
    static void trashUnlisted(const AttachmentManager &manager, const QStringList &names, const QDate &day);

private:
    struct Shared;
    static void addTo(const std::shared_ptr<Shared> &shared, const QStringList &names, const QDate &day);

    std::shared_ptr<Shared> m_shared;
};
