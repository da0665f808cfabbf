#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl {

QString DataFolder()
{
    QString folder = qEnvironmentVariable("VANTELO_HOME");
    if (folder.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            return {};
        folder = base + QStringLiteral("/Halvery/Vantelo");
    }
    if (!QDir().mkpath(folder))
        return {};
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return QDir(folder).absolutePath();
}

QString DataFilePath(const QString& fileName)
{
    const QString folder = DataFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

QString LogFilesFolder()
{
    const QString dataFolder = DataFolder();
    if (dataFolder.isEmpty())
        return {};
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("LogFiles"));
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            return {};
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

bool AppendLineNoFollow(const QString& path, const QByteArray& line)
{
    if (path.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QByteArray data = line;
    data.append('\n');
    const char* p = data.constData();
    qsizetype left = data.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    ::close(fd);
    return ok;
}

}  // namespace vl
