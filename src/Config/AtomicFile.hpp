#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Writes the whole file or nothing: the bytes go to a temporary file beside it that replaces the
// old one only once complete, so a crash or a full disk never leaves a half-written file. What
// stands at path is replaced, never written through: a symbolic link there gives way to the new
// file and its target stays as it was. An existing file's permissions carry over. Creates the
// folder when needed. On failure returns false and, when asked, says why.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// A whole file as read, or why it could not be.
struct Contents {
    enum class Status { read, missing, unusable };
    Status status = Status::missing;
    QByteArray bytes;
    QString problem;  // for unusable: why, for a person ("it is larger than 4 MiB (...)")
};

// Reads the whole of a regular file (a symbolic link is followed) of at most maxBytes. The size
// is taken from the opened file before a byte is read, so a file too large costs nothing; a
// folder, a device or a pipe in its place is unusable too.
Contents read(const QString& path, qint64 maxBytes);

// Moves an unusable file out of the way as "<path>.corrupted" (replacing an older one), so it
// stays for inspection and the next write starts afresh. Returns whether it was kept.
bool setAside(const QString& path);

}  // namespace AtomicFile
