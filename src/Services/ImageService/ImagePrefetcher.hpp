#pragma once

// Fetches a list of images into a manager's cache ahead of need, a bounded number at a time.
// A failed address counts as skipped; nothing is reported. Main thread only.

#include <vector>

#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

class ImageManager;

struct PrefetchCounts {
    int finished = 0;  // addresses done, loaded or not
    int skipped = 0;   // addresses that did not load
    bool operator==(const PrefetchCounts&) const = default;
};

class ImagePrefetcher {
public:
    static constexpr int kDefaultMaxConcurrentPrefetchCount = 3;

    explicit ImagePrefetcher(ImageManager& manager);

    ImageManager& manager() { return manager_; }
    void setMaxConcurrentPrefetchCount(int count) { maxConcurrent_ = std::max(1, count); }
    int maxConcurrentPrefetchCount() const { return maxConcurrent_; }

    // Starts the prefetch and returns at once.
    void prefetch(std::vector<QUrl> urls);
    // Completes once every address is done; never throws.
    QCoro::Task<PrefetchCounts> prefetchAsync(std::vector<QUrl> urls);

private:
    ImageManager& manager_;
    int maxConcurrent_ = kDefaultMaxConcurrentPrefetchCount;
};
