#include "Models/Community/SharedCaptionSegments.hpp"

const CaptionSegmentAttachment& CaptionSegmentAttachment::preview() {
    static const CaptionSegmentAttachment sample{
        .captionSegmentId = "preview-segment-1",
        .lessonId = "preview-lesson-1",
        .lessonTitle = "Ordering at a street stall",
        .segmentText = "이거 하나 주세요.",
        .segmentStartTime = 12.4,
        .segmentEndTime = 15.2,
        .thumbnailUrl = "https://images.tavlio.app/previews/segment-1.jpg",
        .videoUrl = "https://media.tavlio.app/previews/lesson-1.mp4",
    };
    return sample;
}

const CaptionSegmentAttachment& CaptionSegmentAttachment::previewWithTutorNote() {
    static const CaptionSegmentAttachment sample = [] {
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
    static const CaptionSegmentAttachment sample{
        .captionSegmentId = "preview-segment-2",
        .lessonId = "preview-lesson-1",
        .lessonTitle = "Ordering at a street stall",
        .segmentText = "안녕하세요!",
        .segmentStartTime = 0,
        .segmentEndTime = 2.6,
        .videoUrl = "https://media.tavlio.app/previews/lesson-1.mp4",
    };
    return sample;
}
