#pragma once

// A multipart/form-data body (RFC 7578) built in memory, for the uploads that send a file with
// a few text fields. Every line ends in CR LF; the parts appear in the order they were added.

#include <QByteArray>
#include <QString>

#include "API/APIClient.hpp"

namespace APIClient {

class MultipartForm {
public:
    // A form with a new boundary: "Boundary-" and a random UUID in upper case, never shared
    // between two forms.
    MultipartForm();
    explicit MultipartForm(QByteArray boundary);

    const QByteArray& boundary() const { return boundary_; }
    // "multipart/form-data; boundary=..."
    QByteArray contentType() const;

    // A file part: its bytes as they are, under the given name, file name and part type.
    void addFile(const QByteArray& name, const QByteArray& fileName, const QByteArray& type, const QByteArray& bytes);
    // A text field, its value as UTF-8. A value holding CR or LF fails with BackendError: the
    // line break would let the value write part headers or a boundary of its own.
    void addField(const QByteArray& name, const QString& value);

    // The parts and the closing boundary line.
    QByteArray finished() const;
    // The finished form as a request body.
    Body body() const;

private:
    void openPart(const QByteArray& disposition);

    QByteArray boundary_;
    QByteArray bytes_;
};

}  // namespace APIClient
