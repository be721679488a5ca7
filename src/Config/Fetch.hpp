#pragma once

// One request of a client of a hosted service (analytics and its flags, crash reports, remote
// configuration), sent the one way every transfer of the application goes out (Network::sendOnce):
// never sent twice by the network layer, a GET sent once more only by Network::sendsAgain, a
// write never; its redirects followed hop by hop where Network::isSafeRedirect allows (at most
// ten, each turning the method as HTTP says); its answer read as it comes and held to a bound.
// Only a 2xx body is read: any other answer ends at its headers, its status all the client uses
// of it. It never takes longer than its deadline, nor waits for data longer than the session's
// transfer time-out.

#include <chrono>
#include <optional>
#include <string>

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace Network {

class Fetch : public QObject {
    Q_OBJECT

public:
    struct Request {
        QNetworkRequest request;
        QByteArray method = "GET";
        QByteArray body;
        // The most of a 2xx body the client takes; 0: none at all, the answer whole at its
        // headers (a client that reads only whether it was accepted).
        qint64 maxBodyBytes = 0;
        std::chrono::milliseconds deadline{120'000};
    };

    struct Result {
        int status = 0;       // the last answer's status; 0 when none came
        QByteArray body;      // a 2xx answer's, read whole
        std::string failure;  // why no answer came, or why its redirect was not followed; empty for an answer

        // A 2xx answer, read whole.
        bool succeeded() const { return failure.empty() && status >= 200 && status <= 299; }
        // What a client prints of an unsuccessful one.
        std::string reason() const { return failure.empty() ? "status " + std::to_string(status) : failure; }
    };

    // Starts at once; done() follows from the event loop, once, unless the fetch is destroyed
    // first (which abandons its transfer).
    Fetch(QNetworkAccessManager& session, Request request, QObject* parent = nullptr);
    ~Fetch() override;

    const Result& result() const { return result_; }

signals:
    void done();

private:
    void send();
    // What the reply holds of the body, up to the bound.
    void take();
    void finished();
    void end(Result result);
    void stop();

    QNetworkAccessManager& session_;
    Request request_;
    QUrl hop_;
    int attempt_ = 1;
    int redirects_ = 0;
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_;
    // Why the transfer ended before the network layer ended it, if it did.
    enum class Stopped { no, atItsHeaders, tooLarge, deadline } stopped_ = Stopped::no;
    qint64 received_ = 0;
    QByteArray body_;
    Result result_;
};

}  // namespace Network
