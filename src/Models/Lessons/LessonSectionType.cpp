/*
 * Turns section names from the wire into LessonSectionType and back, and supplies the display
 * texts and picture of each section. Strict parsing goes through the codec's string table; the
 * server parse catches one legacy spelling first and then falls back to the strict one. The
 * readers differ in which parse they apply and in how they treat values that are not text. The
 * title and label overloads that take a lesson decide whether the learn name applies, then defer
 * to the plain overloads.
 */
#include "Models/Lessons/LessonSectionType.hpp"

#include "Codec/Codable.hpp"
#include "Foundation/Localization.hpp"
#include "Models/Lessons/TutorLesson.hpp"

namespace {

constexpr std::string_view kTable = Localization::kLocalizable;

// Decodes the list as texts first, so an unknown name is dropped here instead of failing the read.
// From "shadowing", "x", "ai_conversation", the server parse keeps shadowing and conversation, the
// raw parse shadowing alone.
template <class Parse>
void readSectionList(codec::Decoder& d, codec::Element e, std::vector<LessonSectionType>& out, Parse parse) {
    std::vector<std::string> texts;
    codec::decodeValue(d, e, texts);
    // Empties a vector that is being reused, so sections from an earlier read do not stay in front
    // of the new ones.
    out.clear();
    for (const auto& text : texts)
        if (auto section = parse(text)) out.push_back(*section);
}

}  // namespace

std::string_view rawValue(LessonSectionType section) { return codec::rawValue(section); }

std::optional<LessonSectionType> lessonSectionTypeFromRawValue(std::string_view text) {
    return codec::enumFromRawValue<LessonSectionType>(text);
}

std::optional<LessonSectionType> lessonSectionTypeFromServerValue(std::string_view text) {
    // Has to come before the strict parse, which knows no such spelling. The result is the
    // ordinary conversation value, so rawValue later gives "conversation", not the text that was
    // read.
    if (text == "ai_conversation") return LessonSectionType::conversation;
    return lessonSectionTypeFromRawValue(text);
}

void readServerSection(codec::Decoder& d, codec::Element e, std::optional<LessonSectionType>& out) {
    std::string text;
    codec::decodeValue(d, e, text);
    // Assigned even when the name is unknown, which clears a section that out held before.
    out = lessonSectionTypeFromServerValue(text);
}

void readServerSectionIfText(codec::Decoder&, codec::Element e, std::optional<LessonSectionType>& out) {
    // The value can be taken unchecked because is_string() has just confirmed the type.
    if (e.is_string()) out = lessonSectionTypeFromServerValue(e.get_string().value_unsafe());
    else out.reset();
}

void readServerSectionList(codec::Decoder& d, codec::Element e, std::vector<LessonSectionType>& out) {
    readSectionList(d, e, out, lessonSectionTypeFromServerValue);
}

void readRawSectionList(codec::Decoder& d, codec::Element e, std::vector<LessonSectionType>& out) {
    readSectionList(d, e, out, lessonSectionTypeFromRawValue);
}

const std::vector<LessonSectionType>& allLessonSectionTypes() {
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const std::vector<LessonSectionType> cases = codec::allCases<LessonSectionType>();
    return cases;
}

std::string title(LessonSectionType section) {
    switch (section) {
        case LessonSectionType::guidedInput: return Localization::localizedString("Watch", kTable);
        case LessonSectionType::shadowing:
            // This key is not itself the English text, unlike those of the other cases, so "Speak"
            // is passed along with it.
            return Localization::localizedString("lesson.section.shadowing.label", kTable, "Speak");
        case LessonSectionType::speaking: return Localization::localizedString("Practice", kTable);
        case LessonSectionType::conversation: return Localization::localizedString("Talk", kTable);
        case LessonSectionType::learn: return Localization::localizedString("Learn", kTable);
        case LessonSectionType::listen: return Localization::localizedString("Listen", kTable);
    }
    // Reached only by a value outside the enumerators, such as one made by a cast. Leaving out a
    // default case lets compilers warn when a new section has no name here.
    return {};
}

// Forwards to title, so a renamed section changes in both.
std::string label(LessonSectionType section) { return title(section); }

namespace {

// The null test must precede the call, since callers may pass no lesson.
bool namedLearn(LessonSectionType section, const TutorLesson* lesson) {
    return section == LessonSectionType::guidedInput && lesson && lesson->showsGuidedInputAsLearn();
}

}  // namespace

std::string title(LessonSectionType section, const TutorLesson* lesson) {
    return namedLearn(section, lesson) ? title(LessonSectionType::learn) : title(section);
}

std::string label(LessonSectionType section, const TutorLesson* lesson) {
    return namedLearn(section, lesson) ? label(LessonSectionType::learn) : label(section);
}

// The views point at string literals and never dangle. The wording repeats the names title()
// gives, so a renamed section needs a change here too.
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
