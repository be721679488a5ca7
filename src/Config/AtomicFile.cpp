#include "Config/AtomicFile.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace AtomicFile {

bool write(const QString& path, const QByteArray& bytes, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error) *error = file.errorString();
    return written;
}

bool setAside(const QString& path) {
    const QString backup = path + QStringLiteral(".corrupted");
    QFile::remove(backup);
    return QFile::rename(path, backup);
}

}  // namespace AtomicFile
