#pragma once

// A server that floods: whatever it is asked, it answers with a body without a length, as fast as
// the connection takes it, over plain http or TLS. Tests of the transfers' read bound measure
// against it what the application took off its socket while its thread was busy.

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QTimer>
#include <QUrl>

namespace testing_support {

// A server that sends a body without a length as fast as the connection takes it, counting
// what it got out, and what of that the kernel still holds on either side of the loopback
// connection: the rest is what the application took. It runs on a thread of its own, so it goes
// on while the application is busy.
class FloodServer {
public:
    // Answers one request for path, sent with contentType (any path is answered alike); over TLS
    // with tls's certificate and key where given, offering by ALPN the protocols tls allows and
    // speaking HTTP/1.1 whatever the connection chose (negotiated() tells what it chose).
    explicit FloodServer(QString path = QStringLiteral("/r/endless.m4a"), std::string contentType = "audio/mp4",
                         std::optional<QSslConfiguration> tls = std::nullopt)
        : path_(std::move(path)), contentType_(std::move(contentType)), tls_(std::move(tls)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FloodServer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    bool started() const { return port_ != 0; }
    QUrl url() const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? "https" : "http").arg(port_) + path_);
    }
    // Bytes out on the wire (over TLS, as encrypted).
    qint64 sent() const { return sent_; }
    // What the TLS connection chose by ALPN ("h2", "http/1.1"), once its handshake is done;
    // empty before, where nothing was chosen, or over plain http.
    QByteArray negotiated() const {
        QMutexLocker lock(&mutex_);
        return negotiated_;
    }
    // What the application has read off its socket so far: what was sent, less what waits in the
    // server's send queue and in the client's receive queue. How much of it the kernel holds
    // depends on the machine (a loopback socket may buffer 32 MiB), how much the application
    // took does not. None before the connection, or where the kernel does not tell.
    std::optional<qint64> takenByTheApplication() const {
        const int connection = connection_;
        if (connection < 0) return std::nullopt;
        const qint64 sentBefore = sent_;
        int unsent = 0;
        if (::ioctl(connection, SIOCOUTQ, &unsent) != 0) return std::nullopt;
        const auto unread = receiveQueue(clientPort_);
        if (!unread) return std::nullopt;
        return sentBefore - unsent - *unread;
    }

private:
    // The receive queue of the loopback TCP socket whose local port is port, from /proc/net/tcp
    // ("sl local_address rem_address st tx_queue:rx_queue ...", addresses and queues in hex).
    static std::optional<qint64> receiveQueue(quint16 port) {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
        const QString local = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 5 || QString::fromLatin1(fields[1]) != local) continue;
            const QList<QByteArray> queues = fields[4].split(':');
            bool ok = false;
            const qint64 unread = queues.value(1).toLongLong(&ok, 16);
            if (ok) return unread;
        }
        return std::nullopt;
    }

    std::string head() const {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType_ + "\r\nConnection: close\r\n\r\n";
    }

    void serve() {
        sockaddr_in client{};
        socklen_t clientLength = sizeof client;
        const int connection = ::accept(listener_, reinterpret_cast<sockaddr*>(&client), &clientLength);
        if (connection < 0) return;
        clientPort_ = ntohs(client.sin_port);
        if (tls_) return serveOverTls(connection);
        timeval timeout{0, 200000};
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string request;
        char buffer[4096];
        while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got == 0) break;
            if (got > 0) request.append(buffer, std::size_t(got));
        }
        const std::string answer = head();
        ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        const std::vector<char> block(64 * 1024, 'x');
        connection_ = connection;
        while (!stop_) {
            const ssize_t put = ::send(connection, block.data(), block.size(), MSG_NOSIGNAL);
            if (put > 0) sent_ += put;
            else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
        }
        connection_ = -1;
        ::close(connection);
    }

    // The same through a TLS socket of this thread's own event loop, written to whenever less than
    // a few blocks wait to be encrypted or sent: what went out is what it reports written to the
    // connection.
    void serveOverTls(int connection) {
        // First: the loop gives this thread the event dispatcher the socket's notifiers need.
        QEventLoop loop;
        QSslSocket socket;
        if (!socket.setSocketDescriptor(connection)) return;
        socket.setSslConfiguration(*tls_);
        const QByteArray block(64 * 1024, 'x');
        std::string request;
        bool flooding = false;
        const auto pump = [&] {
            while (flooding && socket.state() == QAbstractSocket::ConnectedState &&
                   socket.bytesToWrite() + socket.encryptedBytesToWrite() < 4 * block.size())
                socket.write(block);
        };
        QObject::connect(&socket, &QSslSocket::encrypted, [&] {
            QMutexLocker lock(&mutex_);
            negotiated_ = socket.sslConfiguration().nextNegotiatedProtocol();
        });
        QObject::connect(&socket, &QSslSocket::readyRead, [&] {
            request += socket.readAll().toStdString();
            if (flooding || request.find("\r\n\r\n") == std::string::npos) return;
            socket.write(QByteArray::fromStdString(head()));
            flooding = true;
            connection_ = connection;
            pump();
        });
        QObject::connect(&socket, &QSslSocket::encryptedBytesWritten, [&](qint64 written) {
            sent_ += written;
            pump();
        });
        QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        QTimer stopping;
        QObject::connect(&stopping, &QTimer::timeout, [&] {
            if (stop_) loop.quit();
        });
        stopping.start(50);
        socket.startServerEncryption();
        loop.exec();
        connection_ = -1;
        socket.abort();
    }

    QString path_;
    std::string contentType_;
    std::optional<QSslConfiguration> tls_;
    mutable QMutex mutex_;
    QByteArray negotiated_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<int> connection_{-1};
    std::atomic<quint16> clientPort_{0};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> sent_{0};
};

}  // namespace testing_support
