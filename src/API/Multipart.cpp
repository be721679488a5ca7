/*
 * Builds a multipart body by appending to one byte buffer. addFile and addField check their text,
 * call openPart for the boundary and disposition lines, then add what remains of the headers, a
 * blank line and the content. finished puts the closing line on a copy, so a form can be finished
 * more than once and still take parts afterwards.
 */
#include "API/Multipart.hpp"

#include <QUuid>

namespace APIClient {

namespace {

constexpr char kLineEnd[] = "\r\n";

bool breaksLine(const QByteArray& text) { return text.contains('\r') || text.contains('\n'); }

// Names of parts and files are the caller's constants; a line break or a quote in one is a
// programming error, refused like a bad value rather than sent as a broken header.
void checkHeaderText(const QByteArray& text, const char* what) {
    if (breaksLine(text) || text.contains('"'))
        throw BackendError(std::string("Invalid multipart ") + what + " \"" +
                           QString::fromUtf8(text).simplified().toStdString() + "\"");
}

}  // namespace

MultipartForm::MultipartForm()
    : MultipartForm("Boundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1()) {}

MultipartForm::MultipartForm(QByteArray boundary) : boundary_(std::move(boundary)) {}

QByteArray MultipartForm::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

void MultipartForm::openPart(const QByteArray& disposition) {
    bytes_ += "--" + boundary_ + kLineEnd;
    bytes_ += "Content-Disposition: form-data; " + disposition + kLineEnd;
}

void MultipartForm::addFile(const QByteArray& name, const QByteArray& fileName, const QByteArray& type,
                            const QByteArray& bytes) {
    // All three checks come before the first append, so a refused part leaves the form unchanged.
    checkHeaderText(name, "part name");
    checkHeaderText(fileName, "file name");
    checkHeaderText(type, "part type");
    openPart("name=\"" + name + "\"; filename=\"" + fileName + "\"");
    bytes_ += "Content-Type: " + type + kLineEnd;
    // The blank line ends the part's headers; without it the content would be read as more
    // headers.
    bytes_ += kLineEnd;
    bytes_ += bytes;
    bytes_ += kLineEnd;
}

void MultipartForm::addField(const QByteArray& name, const QString& value) {
    checkHeaderText(name, "part name");
    const QByteArray utf8 = value.toUtf8();
    if (breaksLine(utf8))
        throw BackendError("Invalid multipart field \"" + name.toStdString() + "\": the value holds a line break");
    // With boundary B, name a and value 1, the part's lines are --B, the disposition with
    // name="a", an empty line and 1.
    openPart("name=\"" + name + "\"");
    bytes_ += kLineEnd;
    bytes_ += utf8;
    bytes_ += kLineEnd;
}

QByteArray MultipartForm::finished() const { return bytes_ + "--" + boundary_ + "--" + kLineEnd; }

Body MultipartForm::body() const { return rawBody(finished(), contentType(), "multipart/form-data"); }

}  // namespace APIClient
