#include "Services/ImageService/ImagePrefetcher.hpp"

#include <memory>

#include "Services/ImageService/ImageManager.hpp"

ImagePrefetcher::ImagePrefetcher(ImageManager& manager) : manager_(manager) {}

void ImagePrefetcher::prefetch(std::vector<QUrl> urls) {
    // Runs on by itself; its task object may go at once.
    auto running = prefetchAsync(std::move(urls));
}

QCoro::Task<PrefetchCounts> ImagePrefetcher::prefetchAsync(std::vector<QUrl> urls) {
    struct Shared {
        std::vector<QUrl> urls;
        std::size_t next = 0;
        PrefetchCounts counts;
    };
    auto shared = std::make_shared<Shared>();
    shared->urls = std::move(urls);
    ImageManager& manager = manager_;
    // A few workers take the next address in turn, so at most that many load at once.
    auto worker = [](std::shared_ptr<Shared> state, ImageManager& loader) -> QCoro::Task<void> {
        while (state->next < state->urls.size()) {
            const QUrl url = state->urls[state->next++];
            try {
                co_await loader.load(url);
            } catch (...) {
                ++state->counts.skipped;
            }
            ++state->counts.finished;
        }
    };
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(maxConcurrent_), shared->urls.size());
    std::vector<QCoro::Task<void>> running;
    running.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) running.push_back(worker(shared, manager));
    for (auto& task : running) co_await task;
    co_return shared->counts;
}
