#include "Config/AtomicFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AtomicFile {

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString sizeText(qint64 bytes) {
    if (bytes % (1024 * 1024) == 0) return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, for the error a late write may leave to close; 0 when none.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// A new file beside path, named after it, that nobody else holds: "<path>.<random>.tmp".
int createTemporary(const QByteArray& path, QByteArray& name) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        name = path + suffix;
        // 0666 as an ordinary new file, narrowed by the process's umask.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool write(const QString& path, const QByteArray& bytes, QString* error) {
    auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    Descriptor file(createTemporary(target, temporary));
    if (file.get() < 0) return fail(systemError(errno));
    auto abandon = [&](int code) {
        ::unlink(temporary.constData());
        return fail(systemError(code));
    };
    // The file it replaces keeps its permissions; a link's target is none of ours.
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(file.get(), existing.st_mode & 07777);
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t count = ::write(file.get(), bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        written += count;
    }
    if (::fdatasync(file.get()) != 0) return abandon(errno);
    if (const int code = file.close()) return abandon(code);
    // rename() replaces the name itself: a symbolic link there is replaced, not followed.
    if (::rename(temporary.constData(), target.constData()) != 0) return abandon(errno);
    return true;
}

Contents read(const QString& path, qint64 maxBytes) {
    using Status = Contents::Status;
    // Not blocking: a pipe in the file's place must not hold the reader until someone writes.
    Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ENOENT) return {Status::missing, {}, {}};
        return {Status::unusable, {}, QStringLiteral("it cannot be read: ") + systemError(errno)};
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return {Status::unusable, {}, QStringLiteral("it cannot be read: ") + systemError(errno)};
    if (!S_ISREG(status.st_mode)) return {Status::unusable, {}, QStringLiteral("it is not a regular file")};
    if (status.st_size > maxBytes)
        return {Status::unusable, {},
                QStringLiteral("it is larger than %1 (%2 bytes)").arg(sizeText(maxBytes)).arg(status.st_size)};
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(status.st_size));
    qsizetype size = 0;
    for (;;) {
        // One byte of room past the size found, to notice a file that grew since.
        if (size == bytes.size()) {
            if (size > maxBytes)
                return {Status::unusable, {}, QStringLiteral("it is larger than %1").arg(sizeText(maxBytes))};
            bytes.resize(size + std::min<qsizetype>(64 * 1024, maxBytes + 1 - size));
        }
        const ssize_t count = ::read(file.get(), bytes.data() + size, static_cast<size_t>(bytes.size() - size));
        if (count < 0) {
            if (errno == EINTR) continue;
            return {Status::unusable, {}, QStringLiteral("it cannot be read: ") + systemError(errno)};
        }
        if (count == 0) break;
        size += count;
    }
    bytes.truncate(size);
    return {Status::read, std::move(bytes), {}};
}

bool setAside(const QString& path) {
    const QString backup = path + QStringLiteral(".corrupted");
    QFile::remove(backup);
    return QFile::rename(path, backup);
}

}  // namespace AtomicFile
