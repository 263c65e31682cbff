#include "Core/Models/SharedMemo.h"

SharedMemo::SharedMemo() : m_memo(new Stored(Memo())) {}

SharedMemo::SharedMemo(Memo memo) : m_memo(new Stored(std::move(memo))) {}

SharedMemo &SharedMemo::operator=(Memo memo)
{
    m_memo = new Stored(std::move(memo));
    return *this;
}

Memo &SharedMemo::edit()
{
    // A copy made by QSharedData's copy: a new count of one and a copy of the memo.
    m_memo.detach();
    return m_memo->memo;
}
