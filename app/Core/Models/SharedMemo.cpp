#include "Core/Models/SharedMemo.h"

SharedMemo::SharedMemo()
    : m_memo(std::make_shared<Memo>())
{
}

SharedMemo::SharedMemo(Memo memo)
    : m_memo(std::make_shared<Memo>(std::move(memo)))
{
}

SharedMemo &SharedMemo::operator=(Memo memo)
{
    m_memo = std::make_shared<Memo>(std::move(memo));
    return *this;
}

Memo &SharedMemo::edit()
{
    if (m_memo.use_count() > 1)
        m_memo = std::make_shared<Memo>(*m_memo);
    return *m_memo;
}
