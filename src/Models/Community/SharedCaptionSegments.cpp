/*
 * Builds the sample caption attachments, which share one lesson and video through a common helper
 * and differ in id, text, times and extras. Each accessor builds its sample on the first call and
 * returns a reference to that same object afterwards.
 */
#include "Models/Community/SharedCaptionSegments.hpp"

#include <utility>

namespace {

// A line of the one lesson the samples quote, with its video link and no picture.
CaptionSegmentAttachment previewSegment(std::string id, std::string text, double start, double end) {
    // Designated initialisers must follow the declaration order of the struct; the optional
    // members not named here stay empty.
    return {
        .captionSegmentId = std::move(id),
        .lessonId = "preview-lesson-1",
        .lessonTitle = "Ordering at a street stall",
        .segmentText = std::move(text),
        .segmentStartTime = start,
        .segmentEndTime = end,
        .videoUrl = "https://media.tavlio.app/previews/lesson-1.mp4",
    };
}

}  // namespace

const CaptionSegmentAttachment& CaptionSegmentAttachment::preview() {
    static const CaptionSegmentAttachment sample = [] {
        CaptionSegmentAttachment attachment = previewSegment("preview-segment-1", "이거 하나 주세요.", 12.4, 15.2);
        attachment.thumbnailUrl = "https://images.tavlio.app/previews/segment-1.jpg";
        return attachment;
    }();
    return sample;
}

const CaptionSegmentAttachment& CaptionSegmentAttachment::previewWithTutorNote() {
    static const CaptionSegmentAttachment sample = [] {
        // Works on a copy, so the note never reaches the plain sample, which this call builds
        // first if nobody has asked for it yet.
        CaptionSegmentAttachment attachment = preview();
        attachment.tutorAnnotation = TutorAnnotationContext{
            .note = "주세요 is the polite way to ask for something.",
            .tutorName = "Jiwoo",
        };
        return attachment;
    }();
    return sample;
}

const CaptionSegmentAttachment& CaptionSegmentAttachment::previewMinimal() {
    static const CaptionSegmentAttachment sample = previewSegment("preview-segment-2", "안녕하세요!", 0, 2.6);
    return sample;
}
