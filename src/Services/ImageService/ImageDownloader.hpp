#pragma once

// Downloads image bytes over the application's one network session, a bounded number at a time.
// Only https (or http to a loopback host) is fetched, a 2xx answer is required, and a body past
// the size cap is abandoned. Two requests for the same address while it is on its way share one
// download. Main thread only.

#include <coroutine>
#include <deque>
#include <map>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

class QNetworkAccessManager;

class ImageDownloader {
public:
    static constexpr qint64 kMaxImageBytes = 32LL * 1024 * 1024;
    static constexpr int kDefaultMaxConcurrentDownloads = 6;

    // The process-wide downloader over the shared network session.
    static ImageDownloader& shared();

    explicit ImageDownloader(QNetworkAccessManager& session);
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // From here on at most count downloads run at once (at least 1); waiting ones start as
    // soon as the new limit allows.
    void setMaxConcurrentDownloads(int count);
    int maxConcurrentDownloads() const { return maxConcurrent_; }
    int runningDownloads() const { return running_; }

    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }
    void setTransferTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

    // The body of a 2xx answer; throws ImageLoadError otherwise.
    QCoro::Task<QByteArray> download(QUrl url);

private:
    struct Flight;
    struct SlotAwaiter {
        ImageDownloader& downloader;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}
    };
    struct FlightAwaiter {
        Flight& flight;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}
    };

    QCoro::Task<void> run(std::shared_ptr<Flight> flight);
    QCoro::Task<QByteArray> fetch(const QUrl& url);
    void releaseSlot();
    void wakeWaiters();
    void resumeLater(std::coroutine_handle<> handle);

    // Resumptions run from the event loop in this object's name, so none outlives the downloader.
    QObject context_;
    QNetworkAccessManager& session_;
    int maxConcurrent_ = kDefaultMaxConcurrentDownloads;
    int running_ = 0;
    qint64 maxBytes_ = kMaxImageBytes;
    int timeoutMs_ = 30000;
    std::deque<std::coroutine_handle<>> waiting_;
    std::map<QString, std::shared_ptr<Flight>> flights_;
};
