#include "Models/Lessons/LessonSectionType.hpp"

#include "Foundation/Localization.hpp"

namespace {

constexpr std::string_view kTable = "Localizable";

}  // namespace

std::string_view rawValue(LessonSectionType section) { return codec::rawValue(section); }

std::optional<LessonSectionType> lessonSectionTypeFromRawValue(std::string_view text) {
    return codec::enumFromRawValue<LessonSectionType>(text);
}

std::optional<LessonSectionType> lessonSectionTypeFromServerValue(std::string_view text) {
    if (text == "ai_conversation") return LessonSectionType::conversation;
    return lessonSectionTypeFromRawValue(text);
}

const std::vector<LessonSectionType>& allLessonSectionTypes() {
    static const std::vector<LessonSectionType> cases = codec::allCases<LessonSectionType>();
    return cases;
}

std::string title(LessonSectionType section) {
    switch (section) {
        case LessonSectionType::guidedInput: return Localization::localizedString("Watch", kTable);
        case LessonSectionType::shadowing:
            return Localization::localizedString("lesson.section.shadowing.label", kTable, "Speak");
        case LessonSectionType::speaking: return Localization::localizedString("Practice", kTable);
        case LessonSectionType::conversation: return Localization::localizedString("Talk", kTable);
        case LessonSectionType::learn: return Localization::localizedString("Learn", kTable);
        case LessonSectionType::listen: return Localization::localizedString("Listen", kTable);
    }
    return {};
}

std::string label(LessonSectionType section) { return title(section); }

std::string_view continueTitle(LessonSectionType section) {
    switch (section) {
        case LessonSectionType::guidedInput: return "Continue to Watch";
        case LessonSectionType::shadowing: return "Continue to Speak";
        case LessonSectionType::speaking: return "Continue to Practice";
        case LessonSectionType::conversation: return "Continue to Talk";
        case LessonSectionType::learn: return "Continue to Learn";
        case LessonSectionType::listen: return "Continue to Listen";
    }
    return {};
}

AssetImage icon(LessonSectionType section) {
    using PhosphorIcons::Weight;
    switch (section) {
        case LessonSectionType::guidedInput: return AssetImage::glyph(PhosphorIcon::play, Weight::fill);
        case LessonSectionType::shadowing: return AssetImage::glyph(PhosphorIcon::microphone, Weight::fill);
        case LessonSectionType::speaking: return AssetImage::glyph(PhosphorIcon::chatCircleText, Weight::fill);
        case LessonSectionType::conversation: return AssetImage::named("talk");
        case LessonSectionType::learn: return AssetImage::glyph(PhosphorIcon::star, Weight::fill);
        case LessonSectionType::listen: return AssetImage::glyph(PhosphorIcon::headphones, Weight::fill);
    }
    return {};
}
