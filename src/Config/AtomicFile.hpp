#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Writes the whole file or nothing: the bytes go to a temporary file that replaces the old one
// only once complete, so a crash or a full disk never leaves a half-written file. Creates the
// folder when needed. On failure returns false and, when asked, says why.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Moves an unusable file out of the way as "<path>.corrupted" (replacing an older one), so it
// stays for inspection and the next write starts afresh. Returns whether it was kept.
bool setAside(const QString& path);

}  // namespace AtomicFile
