#pragma once

#include "Core/Models/Memo.h"

#include <QSharedData>

// A memo that the lists holding it share instead of copying: the search index and every
// timeline taken from it point at one stored memo, so a list of a hundred thousand memos
// costs a pointer per memo rather than a copy of every field. Reading never changes it;
// edit() gives a private copy first when anything else shares it. The count of holders
// sits beside the memo and the handle is one pointer: every list of memos is a list of
// these, and a hundred thousand of them are held several times over.
class SharedMemo {
public:
    // A blank memo.
    SharedMemo();
    explicit SharedMemo(Memo memo);
    SharedMemo &operator=(Memo memo);

    const Memo &operator*() const { return m_memo->memo; }
    const Memo *operator->() const { return &m_memo->memo; }
    operator const Memo &() const { return m_memo->memo; }

    // The memo to change in place, no longer shared with any other holder.
    Memo &edit();

    friend bool operator==(const SharedMemo &a, const SharedMemo &b) { return *a == *b; }

private:
    struct Stored : QSharedData {
        explicit Stored(Memo value) : memo(std::move(value)) {}
        Memo memo;
    };

    QExplicitlySharedDataPointer<Stored> m_memo; // never null
};

// A shared pointer moves as plain bytes.
Q_DECLARE_TYPEINFO(SharedMemo, Q_RELOCATABLE_TYPE);
