/*
 * Finds the data folder from VANTELO_HOME or the per-user generic data location, and on every call
 * creates it and restricts it to the owner. DataFilePath and LogFilesFolder build on it and return
 * empty when it cannot be made. AppendWhole reads the file's last byte, adds lineEnd first when
 * the file ends mid-line, writes everything through WriteAll, and cuts the file back to its old
 * size if the write or the close fails.
 */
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
        // Only a folder this call created gets owner-only permissions; an existing LogFiles keeps
        // its mode.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

namespace {

bool WriteAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        // A zero or negative return counts as failure; a short write moves on by n and writes the
        // rest.
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

bool AppendWhole(const QString& path, const QByteArray& bytes, const QByteArray& lineEnd, AppendTarget target)
{
    if (path.isEmpty())
        return false;
    const bool dataFile = target == AppendTarget::DataFile;
    // Read and write: the last byte is looked at before the append.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | (dataFile ? O_NOFOLLOW : 0), dataFile ? 0600 : 0666);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return false;
    }
    const off_t sizeBefore = status.st_size;
    QByteArray data;
    // Starting at '\n' means an empty file or a failed pread adds no lineEnd; a file "abc" reads
    // 'c' at offset 2, so lineEnd goes first.
    char last = '\n';
    if (sizeBefore > 0 && ::pread(fd, &last, 1, sizeBefore - 1) == 1 && last != '\n')
        data = lineEnd;
    data += bytes;
    bool written = WriteAll(fd, data);
    // A write stopped midway (a full disk, a quota) leaves nothing of what it was appending.
    if (!written)
        (void)::ftruncate(fd, sizeBefore);
    // Since the descriptor is already closed here, the file is cut back through its path instead.
    if (::close(fd) != 0 && written) {
        written = false;
        (void)::truncate(QFile::encodeName(path).constData(), sizeBefore);
    }
    return written;
}

bool AppendLineNoFollow(const QString& path, const QByteArray& line)
{
    return AppendWhole(path, line + '\n', QByteArrayLiteral("\n"), AppendTarget::DataFile);
}

}  // namespace vl
