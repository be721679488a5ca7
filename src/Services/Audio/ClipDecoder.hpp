#pragma once

// Audio clips decoded into the PCM the output plays: as a stream, a few pieces ahead of the
// output (what playback reads, so a long clip never sits in memory whole), or whole.

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "Foundation/Error.hpp"

struct DecodedClip {
    QAudioFormat format;
    QByteArray pcm;       // interleaved frames in format, the clip's own samples only
    double duration = 0;  // seconds of pcm
};

class ClipDecodingError : public Error {
public:
    explicit ClipDecodingError(std::string description) : Error("Tavlio.ClipDecoding", 1, std::move(description)) {}

protected:
    ClipDecodingError(long code, std::string description) : Error("Tavlio.ClipDecoding", code, std::move(description)) {}
};

// Reading stopped because whoever asked for the clip no longer wants it; nobody's failure.
class ClipReadingCancelled : public ClipDecodingError {
public:
    ClipReadingCancelled() : ClipDecodingError(2, "Reading the audio clip was cancelled.") {}
};

namespace ClipDecoder {

// The most PCM a clip may decode to, in the playback format (64 MiB: about 5 minutes 49 seconds).
// The bound is on what decoding makes, measured where it is made: a download's own cap bounds
// compressed bytes, which say little of the length they decode to (a 4 KiB file whose header
// states one sample a second lasts over half an hour).
inline constexpr qint64 kMaxPcmBytes = 64ll * 1024 * 1024;

// The highest sample rate a clip may state. Sound formats go no higher (DXD and the like stop at
// 768 kHz), and the resampler's filter grows with the ratio of the stated rate to the playback
// rate: a header stating a gigahertz cost seconds and gigabytes before any sample was read.
inline constexpr int kMaxSampleRate = 768000;

// Asked before reading starts and between pieces of it (while the container is opened, at each
// packet): true stops the reading with ClipReadingCancelled. None: the reading always goes on.
using Cancelled = std::function<bool()>;

}  // namespace ClipDecoder

// The first audio stream of a file, decoded as it is read. Only common audio containers are
// opened (MP4/M4A, MP3, Ogg, WAV, FLAC, Matroska/WebM, AAC) and only from the file itself, so a
// hostile body cannot make the demuxer reach anywhere else. The constructor throws
// ClipDecodingError for a file that is not such audio, has no audio or states a sample rate above
// kMaxSampleRate (refused before the decoder or the resampler is made); read throws it for a
// stream that breaks further on, or that would give more than maxBytes of PCM in all (judged
// before each piece is converted, so no piece past the cap is ever made). Both throw
// ClipReadingCancelled once cancelled says so.
class ClipStream {
public:
    explicit ClipStream(const QString& path, qint64 maxBytes = ClipDecoder::kMaxPcmBytes,
                        ClipDecoder::Cancelled cancelled = {});
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    // Up to maxSize bytes of PCM in the playback format, whole frames only; 0 at the end.
    qint64 read(char* data, qint64 maxSize);
    bool atEnd() const;
    // The length the container states, in seconds; 0 when it states none.
    double announcedDuration() const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

namespace ClipDecoder {

// What every clip is decoded to: 48 kHz, two channels, signed 16-bit. The sound server mixes it
// into whatever the output runs at.
QAudioFormat playbackFormat();

// Decodes the first audio stream of the file at path whole, as ClipStream reads it; at most
// maxBytes of PCM. Throws ClipDecodingError for a file that is not such audio, has no audio or
// is too long.
DecodedClip decode(const QString& path, qint64 maxBytes = kMaxPcmBytes);

// The clip's length in seconds, once its first samples decode; holds no more than a piece of
// it. Throws ClipDecodingError for a file that is not audio, holds no samples, states a sample
// rate above kMaxSampleRate or is longer than kMaxPcmBytes of PCM; ClipReadingCancelled as soon
// as cancelled says so, before the file is opened or at the next piece.
double probe(const QString& path, const Cancelled& cancelled = {});

}  // namespace ClipDecoder
