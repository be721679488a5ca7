#pragma once

// A short audio clip decoded once, whole, into the PCM the output plays: what makes a clip
// "prepared", so that starting it does no input, output or decoding.

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

#include "Foundation/Error.hpp"

struct DecodedClip {
    QAudioFormat format;
    QByteArray pcm;       // interleaved frames in format, the clip's own samples only
    double duration = 0;  // seconds of pcm
};

class ClipDecodingError : public Error {
public:
    explicit ClipDecodingError(std::string description) : Error("Tavlio.ClipDecoding", 1, std::move(description)) {}
};

namespace ClipDecoder {

// What every clip is decoded to: 48 kHz, two channels, signed 16-bit. The sound server mixes it
// into whatever the output runs at.
QAudioFormat playbackFormat();

inline constexpr qint64 kMaxPcmBytes = 64ll * 1024 * 1024;

// Decodes the first audio stream of the file at path. Only common audio containers are opened
// (MP4/M4A, MP3, Ogg, WAV, FLAC, Matroska/WebM, AAC) and only from the file itself, so a hostile
// body cannot make the demuxer reach anywhere else. At most maxBytes of PCM (clips are short);
// throws ClipDecodingError for a file that is not such audio, has no audio or is too long.
DecodedClip decode(const QString& path, qint64 maxBytes = kMaxPcmBytes);

}  // namespace ClipDecoder
