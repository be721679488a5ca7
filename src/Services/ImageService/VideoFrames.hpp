#pragma once

// The first frame of a video, as a still image: read with FFmpeg straight from the address
// (https, or http to a loopback host), turned upright by the stream's display rotation and
// scaled down to fit a box, keeping its proportions. Blocking: call it off the main thread.

#include <optional>

#include <QImage>
#include <QSize>
#include <QUrl>

namespace VideoFrames {

inline constexpr QSize kMaxThumbnailSize{600, 600};

// Nothing when the address is not allowed, cannot be opened, or holds no decodable video frame.
std::optional<QImage> firstFrame(const QUrl& url, QSize maxSize = kMaxThumbnailSize);

}  // namespace VideoFrames
