/*
 * Writes the process id as decimal text to a new file; without a path in the environment announce
 * does nothing.
 */
#include "Shell/UpdateReadyFile.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/UniqueFd.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace UpdateReadyFile {

bool create(const QString &path, qint64 pid)
{
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isValid())
        return false;
    const QByteArray text = QByteArray::number(pid);
    // A short write counts as failure, and so does a failed close, where some file systems first
    // report a write error.
    return ::write(fd.get(), text.constData(), size_t(text.size())) == text.size() && fd.close() == 0;
}

void announce()
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        return;
    if (!create(path, QCoreApplication::applicationPid()))
        qCCritical(Logger::app) << "could not create the update ready file";
}

} // namespace UpdateReadyFile
