#include "Import/MediaReadBudget.h"

#include "Core/Extensions/Logger.h"

MediaReadBudget::MediaReadBudget(Limits limits) : m_limits(limits) {}

bool MediaReadBudget::admit(qint64 size)
{
    if (m_exhausted)
        return false;
    if (size > m_limits.perFile) {
        if (!m_loggedFileLimit) {
            m_loggedFileLimit = true;
            qCInfo(Logger::importer).noquote()
                << QStringLiteral("导入的媒体文件超过 %1 字节，改为分段复制").arg(m_limits.perFile);
        }
        return false;
    }
    if (size > m_limits.perRun - m_spent) {
        m_exhausted = true;
        qCInfo(Logger::importer).noquote()
            << QStringLiteral("导入的媒体总量超过 %1 字节，其余媒体改为分段复制").arg(m_limits.perRun);
        return false;
    }
    m_spent += size;
    return true;
}
