/*
 * Checks the video thumbnails of the image service against real MP4 clips, which the tests encode
 * with FFmpeg and hand out from the local test server. serveVideo writes a clip, registers its
 * bytes as a route and returns the address; a test then runs the prefetch and looks in the
 * service's caches for the thumbnail, the media size and the asset. The clips are red above and
 * blue below, so a few pixels tell whether a frame was decoded and turned the right way. Other
 * tests cover unreadable addresses, repeats and the form that is not awaited.
 */
#include <gtest/gtest.h>

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include "ImageTestSupport.hpp"
#include "Services/ImageService/VideoFrames.hpp"
#include "support/Await.hpp"
#include "support/WaitUntil.hpp"

namespace video_thumbnails_tests {
namespace {

using testing_support::await;
using Response = ServiceDouble::Response;

// A short MPEG-4 video of width by height pixels, its top half red and bottom half blue, with
// a display rotation of rotation degrees (counter-clockwise, as phones record it), written so
// that it can be read front to back over HTTP.
QByteArray makeVideo(const QString& folder, int width, int height, double rotation) {
    // The name is the same for each clip, so a later one in the same folder replaces it, and
    // clockwiseDisplayRotation reads the last one made.
    const QByteArray path = (folder + QStringLiteral("/video.mp4")).toUtf8();
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.constData()) < 0) return {};
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = width;
    encoder->height = height;
    // This format stores colour at half the width and half the height, so the sizes passed in
    // should be even.
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = AVRational{1, 25};
    // Makes each frame a key frame, which can be decoded without any other.
    encoder->gop_size = 1;
    // Such a container wants the codec's setup data in its header and not in the packets. The flag
    // has to be set before the encoder is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    avcodec_open2(encoder, codec, nullptr);
    // Comes after avcodec_open2, because opening fills in the setup data that the header needs.
    avcodec_parameters_from_context(stream->codecpar, encoder);
    // This is a wish: avformat_write_header may choose another time base, which is why drain
    // converts the timestamps.
    stream->time_base = encoder->time_base;
    // The matrix is nine 32-bit integers and must be attached before the header is written, or the
    // file would carry no rotation.
    if (rotation != 0) {
        auto* matrix =
            reinterpret_cast<int32_t*>(av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        av_display_rotation_set(matrix, rotation);
    }
    avio_open(&format->pb, path.constData(), AVIO_FLAG_WRITE);
    AVDictionary* options = nullptr;
    // The index is complete only at the end; with this flag av_write_trailer moves it ahead of the
    // frame data, where a reader meets it first.
    av_dict_set(&options, "movflags", "+faststart", 0);
    if (avformat_write_header(format, &options) < 0) return {};
    av_dict_free(&options);

    AVFrame* frame = av_frame_alloc();
    frame->format = encoder->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    // One frame may yield no packet or several, so this reads until the encoder wants more input
    // or has ended. The muxer takes over the packet's data and leaves it blank, so one packet
    // serves for all.
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (int i = 0; i < 3; ++i) {
        // The encoder may still hold the buffer of the previous frame; this makes a copy if so,
        // and the writes below cannot change a frame already sent.
        av_frame_make_writable(frame);
        for (int y = 0; y < height; ++y) {
            const bool top = y < height / 2;
            // Rows may be padded, hence linesize and not width as the step. Brightness 81 with the
            // colour values 90 and 240 below gives red; 41 with 240 and 110 gives blue.
            for (int x = 0; x < width; ++x) frame->data[0][y * frame->linesize[0] + x] = top ? 81 : 41;
        }
        for (int y = 0; y < height / 2; ++y) {
            // A quarter of the height is the middle of the half-size colour plane: for 176 rows
            // brightness changes at row 88 and colour at row 44 of 88, the same place in the
            // picture.
            const bool top = y < height / 4;
            for (int x = 0; x < width / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = top ? 90 : 240;
                frame->data[2][y * frame->linesize[2] + x] = top ? 240 : 110;
            }
        }
        frame->pts = i;
        avcodec_send_frame(encoder, frame);
        drain();
    }
    // A null frame tells the encoder that the input has ended, so that drain gets the packets it
    // still holds. They must be written before the trailer.
    avcodec_send_frame(encoder, nullptr);
    drain();
    av_write_trailer(format);
    // Closing flushes the output, so the file is complete when it is read back below.
    avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avformat_free_context(format);

    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// How far the stored frames are to be turned clockwise for display, as FFmpeg's own player
// reads the file's display matrix.
int clockwiseDisplayRotation(const QString& folder) {
    const QByteArray path = (folder + QStringLiteral("/video.mp4")).toUtf8();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0) return -1;
    int degrees = 0;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams > 0) {
        // FFmpeg gives the angle counter-clockwise, so the sign is turned and the result brought
        // into 0 to 359: 90 becomes -90, then 270. A file without a matrix keeps 0.
        if (const auto* matrix = reinterpret_cast<const int32_t*>(
                av_stream_get_side_data(format->streams[0], AV_PKT_DATA_DISPLAYMATRIX, nullptr)))
            degrees = ((static_cast<int>(-av_display_rotation_get(matrix)) % 360) + 360) % 360;
    }
    avformat_close_input(&format);
    return degrees;
}

// The limits are wide because encoding and scaling shift colours, yet an even blend of red and
// blue, about 127 each, passes neither check.
bool isReddish(QRgb pixel) { return qRed(pixel) > 150 && qBlue(pixel) < 100; }
bool isBluish(QRgb pixel) { return qBlue(pixel) > 150 && qRed(pixel) < 100; }

class VideoThumbnailsTest : public ::testing::Test, protected testing_support::ImageServiceFixture {
protected:
    QString serveVideo(const QString& path, int width, int height, double rotation = 0) {
        const QByteArray video = makeVideo(cacheRoot.path(), width, height, rotation);
        // An EXPECT, since the ASSERT forms cannot be used in a function that returns a value.
        EXPECT_FALSE(video.isEmpty());
        server.setRoute("GET", path, Response::bytes(video, "video/mp4"));
        return server.url(path).toString();
    }
};

TEST_F(VideoThumbnailsTest, ALargeLandscapeVideoFitsTheBox) {
    const QString url = serveVideo("/landscape.mp4", 1280, 720);
    auto service = makeService();
    await(service->prefetchVideoThumbnailsAsync({url}));
    const auto thumbnail = service->cachedVideoThumbnail(url);
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->width(), 600);
    // 600 * 720 / 1280 is 337.5, so rounding either way is accepted.
    EXPECT_NEAR(thumbnail->height(), 338, 1);
    EXPECT_EQ(service->cachedMediaSize(url), QSizeF(thumbnail->size()));
    EXPECT_TRUE(isReddish(thumbnail->pixel(300, 20)));
    EXPECT_TRUE(isBluish(thumbnail->pixel(300, thumbnail->height() - 20)));
}

TEST_F(VideoThumbnailsTest, ARecordingStoredRotatedComesOutUpright) {
    // Stored landscape with red on top and a quarter-turn display rotation: upright it is
    // portrait, with red on the side the turn brings it to.
    const QString url = serveVideo("/portrait.mp4", 320, 176, -90);
    // Read back from the file and not derived from -90, so the test does not rest on which way the
    // sign turns.
    const int rotation = clockwiseDisplayRotation(cacheRoot.path());
    ASSERT_TRUE(rotation == 90 || rotation == 270) << rotation;
    auto service = makeService();
    await(service->prefetchVideoThumbnailsAsync({url}));
    const auto size = service->cachedMediaSize(url);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, QSizeF(176, 320)) << "taller than wide";
    const QImage thumbnail = *service->cachedVideoThumbnail(url);
    const QRgb right = thumbnail.pixel(thumbnail.width() - 20, 160);
    const QRgb left = thumbnail.pixel(20, 160);
    // A clockwise quarter turn brings the top edge to the right, and three quarters bring it to
    // the left.
    EXPECT_TRUE(isReddish(rotation == 90 ? right : left));
    EXPECT_TRUE(isBluish(rotation == 90 ? left : right));
}

TEST_F(VideoThumbnailsTest, WhatCannotBeReadLeavesNothing) {
    server.setRoute("GET", "/broken.mp4", Response::bytes("this is not a video", "video/mp4"));
    server.setRoute("GET", "/missing.mp4", Response::empty(404));
    auto service = makeService();
    const QString broken = server.url("/broken.mp4").toString();
    const QString missing = server.url("/missing.mp4").toString();
    const QString remote = QStringLiteral("http://example.com/v.mp4");
    // One call mixes all the failures, so it also shows that the await ends in spite of them.
    await(service->prefetchVideoThumbnailsAsync({broken, missing, remote, QStringLiteral("not a url"), QString()}));
    for (const QString& url : {broken, missing, remote}) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_FALSE(service->cachedVideoThumbnail(url).has_value());
        EXPECT_FALSE(service->cachedMediaSize(url).has_value());
        EXPECT_NE(service->cachedVideoAsset(url), nullptr) << "the asset stays opened";
    }
    EXPECT_EQ(service->cachedVideoAsset(QStringLiteral("not a url")), nullptr)
        << "a text that is no address is skipped";
    EXPECT_FALSE(service->cachedMediaSize(QStringLiteral("https://never.test/v.mp4")).has_value());
    EXPECT_EQ(requestsFor("/missing.mp4"), 1u);
}

TEST_F(VideoThumbnailsTest, OneAssetPerAddressAndCachedOnesAreSkipped) {
    const QString url = serveVideo("/twice.mp4", 64, 48);
    auto service = makeService();
    await(service->prefetchVideoThumbnailsAsync({url, url}));
    const auto asset = service->cachedVideoAsset(url);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->url, QUrl(url));
    // Reading one video may take several requests, so the totals are compared and not a fixed
    // count.
    const std::size_t requests = server.requests().size();
    await(service->prefetchVideoThumbnailsAsync({url}));
    EXPECT_EQ(server.requests().size(), requests) << "a cached thumbnail costs nothing";
    EXPECT_EQ(service->cachedVideoAsset(url), asset);
    await(service->prefetchVideoThumbnailsAsync({}));
}

TEST_F(VideoThumbnailsTest, TheFireAndForgetFormStoresToo) {
    const QString url = serveVideo("/later.mp4", 64, 48);
    auto service = makeService();
    service->prefetchVideoThumbnails({url});
    // There is nothing to await here, so the cache is polled until the size turns up.
    EXPECT_TRUE(testing_support::waitUntil([&] { return service->cachedMediaSize(url).has_value(); }, 10000));
    EXPECT_EQ(*service->cachedMediaSize(url), QSizeF(64, 48));
}

}  // namespace
}  // namespace video_thumbnails_tests
