#pragma once

// A caption sentence of a lesson shared into a community chat message, with the tutor's note
// on it. Links stay text; the derived values parse them on each read.

#include <optional>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Foundation/URL.hpp"
#include "Models/RecordEquality.hpp"

struct TutorAnnotationContext {
    std::string note;
    std::optional<std::string> tutorAvatarUrl;
    std::string tutorName;

    // Nothing for an absent or empty link, or one that does not parse.
    std::optional<URL> tutorAvatarURL() const { return parseURL(tutorAvatarUrl); }
};
BOOST_DESCRIBE_STRUCT(TutorAnnotationContext, (), (note, tutorAvatarUrl, tutorName))
TAVLIO_EQUATABLE(TutorAnnotationContext)

struct CaptionSegmentAttachment {
    std::string captionSegmentId;
    std::string lessonId;
    std::string lessonTitle;
    std::string segmentText;
    double segmentStartTime = 0;  // seconds into the video
    std::optional<double> segmentEndTime;
    std::optional<std::string> thumbnailUrl;
    std::string videoUrl;
    std::optional<std::string> muxPlaybackId;
    std::optional<TutorAnnotationContext> tutorAnnotation;

    // Nothing for an absent or empty link, or one that does not parse.
    std::optional<URL> thumbnailURL() const { return parseURL(thumbnailUrl); }
    std::optional<URL> videoURL() const { return URL::parse(videoUrl); }

    // Design-time samples, each made once: 12.4 s to 15.2 s with a thumbnail and a video link;
    // the same with a tutor's note without a picture; 0 s to 2.6 s with only a video link.
    static const CaptionSegmentAttachment& preview();
    static const CaptionSegmentAttachment& previewWithTutorNote();
    static const CaptionSegmentAttachment& previewMinimal();
};
BOOST_DESCRIBE_STRUCT(CaptionSegmentAttachment, (),
                      (captionSegmentId, lessonId, lessonTitle, segmentText, segmentStartTime, segmentEndTime,
                       thumbnailUrl, videoUrl, muxPlaybackId, tutorAnnotation))
TAVLIO_EQUATABLE(CaptionSegmentAttachment)
