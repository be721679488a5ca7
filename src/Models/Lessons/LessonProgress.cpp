#include "Models/Lessons/LessonProgress.hpp"

#include <algorithm>

#include "Codec/Codable.hpp"

std::optional<LessonSectionType> LessonProgress::incompleteCurrentSection() const {
    if (!currentSection) return std::nullopt;
    if (std::find(completedSections.begin(), completedSections.end(), *currentSection) != completedSections.end())
        return std::nullopt;
    return currentSection;
}

namespace {

std::optional<LessonSectionType> currentSection(const codec::KeyedContainer& container) {
    if (auto value = container.find("currentSection")) {
        // Whatever the key holds that is not text is no section; its error is not reported.
        if (!value->is_string()) return std::nullopt;
        return lessonSectionTypeFromServerValue(value->get_string().value_unsafe());
    }
    if (auto legacy = container.decodeIfPresent<std::string>("status"))
        return lessonSectionTypeFromServerValue(*legacy);
    return std::nullopt;
}

std::vector<LessonSectionType> completedSections(const codec::KeyedContainer& container) {
    std::vector<LessonSectionType> sections;
    const auto texts = container.decodeIfPresent<std::vector<std::string>>("completedSections");
    if (!texts) return sections;
    for (const auto& text : *texts)
        if (auto section = lessonSectionTypeFromRawValue(text)) sections.push_back(*section);
    return sections;
}

}  // namespace

void codec::Coding<LessonProgress>::decode(Decoder& d, Element e, LessonProgress& out) {
    const KeyedContainer container(d, e);
    out.id = container.decode<std::string>("id");
    out.userId = container.decode<std::string>("userId");
    out.tutorLessonId = container.decode<std::string>("tutorLessonId");
    out.createdAt = container.decodeIfPresent<Date>("createdAt");
    out.updatedAt = container.decodeIfPresent<Date>("updatedAt");
    out.currentSection = currentSection(container);
    out.currentCaptionSegmentId = container.decodeIfPresent<std::string>("currentCaptionSegmentId");
    out.comprehensionResponses =
        container.decodeIfPresent<std::vector<ComprehensionResponse>>("comprehensionResponses");
    out.conversationId = container.decodeIfPresent<std::string>("conversationId");
    out.freeResponseText = container.decodeIfPresent<std::string>("freeResponseText");
    out.freeResponseAudioUrl = container.decodeIfPresent<std::string>("freeResponseAudioUrl");
    out.user = container.decodeIfPresent<User>("user");
    out.completedSections = completedSections(container);
}

JSONValue codec::Coding<LessonProgress>::encode(Encoder& e, const LessonProgress& value) {
    return encodeRecord(e, value);
}
