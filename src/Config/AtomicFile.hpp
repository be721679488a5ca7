#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Writes the whole file or nothing: the bytes go to a temporary file that replaces the old one
// only once complete, so a crash or a full disk never leaves a half-written file. Creates the
// folder when needed. On failure returns false and, when asked, says why.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace AtomicFile
