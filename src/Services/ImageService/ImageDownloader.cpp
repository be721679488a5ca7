/*
 * Merges simultaneous requests for one address into a single transfer and limits how many
 * transfers run at once. download() joins or creates a Flight in flights_, and run() carries a new
 * one through: it takes a slot, stores the bytes or the exception from fetch() in the flight, then
 * schedules everyone waiting on it. Two queues stay apart: waiting_ holds flights that lack a
 * slot, while a flight's own waiters are the callers who want its result.
 */
#include "Services/ImageService/ImageDownloader.hpp"

#include <utility>
#include <vector>

#include <QTimer>

#include "Config/Network.hpp"
#include "Services/ImageService/ImageLoadError.hpp"
#include "Services/Network/BoundedDownload.hpp"

// One download on its way, shared by everyone who asked for its address meanwhile.
struct ImageDownloader::Flight {
    QUrl url;
    bool done = false;
    QByteArray body;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

ImageDownloader& ImageDownloader::shared() {
    static auto* downloader = new ImageDownloader(Network::sharedSession());
    return *downloader;
}

ImageDownloader::ImageDownloader(QNetworkAccessManager& session) : session_(session) {}

ImageDownloader::~ImageDownloader() = default;

void ImageDownloader::setMaxConcurrentDownloads(int count) {
    // A limit of 0 would park every download for good, hence the clamp. Lowering the limit stops
    // nothing already running; no new slot is given out until running_ falls below it.
    maxConcurrent_ = std::max(1, count);
    wakeWaiters();
}

bool ImageDownloader::SlotAwaiter::await_ready() const noexcept {
    // A newcomer may not take a free slot while others queue, which keeps the order first come,
    // first served.
    if (downloader.running_ >= downloader.maxConcurrent_ || !downloader.waiting_.empty()) return false;
    ++downloader.running_;
    return true;
}

void ImageDownloader::SlotAwaiter::await_suspend(std::coroutine_handle<> handle) {
    downloader.waiting_.push_back(handle);
}

bool ImageDownloader::FlightAwaiter::await_ready() const noexcept { return flight.done; }

void ImageDownloader::FlightAwaiter::await_suspend(std::coroutine_handle<> handle) { flight.waiters.push_back(handle); }

void ImageDownloader::resumeLater(std::coroutine_handle<> handle) {
    // Resumed from the event loop, never from inside the finishing download's own stack.
    QTimer::singleShot(0, &context_, [handle] { handle.resume(); });
}

void ImageDownloader::releaseSlot() {
    --running_;
    wakeWaiters();
}

void ImageDownloader::wakeWaiters() {
    while (running_ < maxConcurrent_ && !waiting_.empty()) {
        auto handle = waiting_.front();
        waiting_.pop_front();
        // The slot is counted here for the waiter, which does not count itself on resuming. With a
        // limit of 6 and 5 running, one waiter is woken and the loop stops; counting later would
        // release the whole queue.
        ++running_;
        resumeLater(handle);
    }
}

QCoro::Task<QByteArray> ImageDownloader::download(QUrl url) {
    if (!Network::isSafeServiceUrl(url)) throw ImageLoadError::unsafeUrl(url);
    const QString key = url.toString(QUrl::FullyEncoded);
    std::shared_ptr<Flight> flight;
    if (auto found = flights_.find(key); found != flights_.end()) {
        flight = found->second;
    } else {
        flight = std::make_shared<Flight>();
        flight->url = url;
        // Must come before run(), which starts executing at once and erases this entry when it
        // finishes.
        flights_.emplace(key, flight);
        auto running = run(flight);  // goes on by itself; the flight wakes its waiters when done
    }
    co_await FlightAwaiter{*flight};
    if (flight->error) std::rethrow_exception(flight->error);
    // A copy for each waiter: QCoro's co_return moves from a named non-const value.
    co_return QByteArray(flight->body);
}

QCoro::Task<void> ImageDownloader::run(std::shared_ptr<Flight> flight) {
    co_await SlotAwaiter{*this};
    try {
        flight->body = co_await fetch(flight->url);
    } catch (...) {
        // Nobody awaits run(), so the failure is kept in the flight and rethrown to each caller by
        // download().
        flight->error = std::current_exception();
    }
    flight->done = true;
    // Once erased, the address starts a fresh transfer when asked for again, also after a failure.
    // The text must match the key built in download().
    flights_.erase(flight->url.toString(QUrl::FullyEncoded));
    releaseSlot();
    for (auto handle : std::exchange(flight->waiters, {})) resumeLater(handle);
}

QCoro::Task<QByteArray> ImageDownloader::fetch(const QUrl& url) {
    // A named request: temporaries inside a co_await expression are not safe with GCC 12.
    const BoundedDownload::Request request{
        .url = url, .maxBytes = maxBytes_, .timeoutMs = timeoutMs_, .accept = "image/*,*/*;q=0.8"};
    const BoundedDownload result = co_await boundedDownload(session_, request);
    switch (result.outcome) {
        case BoundedDownload::Outcome::ok: break;
        case BoundedDownload::Outcome::tooLarge: throw ImageLoadError::tooLarge(url, maxBytes_);
        case BoundedDownload::Outcome::httpStatus: throw ImageLoadError::httpStatus(url, result.status);
        case BoundedDownload::Outcome::transfer: throw ImageLoadError::transfer(url, result.errorText);
    }
    co_return result.body;
}
