#pragma once

// The sections a tutor lesson is played through. The one vocabulary of section names for the
// service's progress records, the sections listed in a lesson, the player's screens and the
// progress kept on the device; each travels as its wire value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Resources/Names/AssetImage.hpp"

struct TutorLesson;

enum class LessonSectionType : std::uint8_t { guidedInput, shadowing, speaking, conversation, learn, listen };

// Decoding accepts exactly the six wire values; "ai_conversation" is not one of them.
template <>
struct codec::EnumStrings<LessonSectionType> {
    static constexpr std::string_view name = "LessonSectionType";
    static constexpr auto table = codec::stringTable<LessonSectionType>({
        {LessonSectionType::guidedInput, "guided_input"},
        {LessonSectionType::shadowing, "shadowing"},
        {LessonSectionType::speaking, "speaking"},
        {LessonSectionType::conversation, "conversation"},
        {LessonSectionType::learn, "learn"},
        {LessonSectionType::listen, "listen"},
    });
};

// The wire value ("guided_input").
std::string_view rawValue(LessonSectionType section);
// The section whose wire value is exactly text (case-sensitive, untrimmed); nothing otherwise.
std::optional<LessonSectionType> lessonSectionTypeFromRawValue(std::string_view text);
// The lenient parse of what the service stores: older services wrote the conversation section
// as "ai_conversation"; any other text is read strictly.
std::optional<LessonSectionType> lessonSectionTypeFromServerValue(std::string_view text);
// Readers for records that keep what they can read of the service's section names (their
// CodingTraits name them). "Server" readers parse by lessonSectionTypeFromServerValue, so that
// "ai_conversation" is the conversation section; "Raw" ones by lessonSectionTypeFromRawValue,
// which drops it. A text that names no section is no section, or is left out of a list.
// Text, any other value failing with a type mismatch.
void readServerSection(codec::Decoder& d, codec::Element e, std::optional<LessonSectionType>& out);
// Any value; one that is not text is no section and reports nothing.
void readServerSectionIfText(codec::Decoder& d, codec::Element e, std::optional<LessonSectionType>& out);
// A list of texts in the service's order, repeats kept; anything else fails as a list of texts does.
void readServerSectionList(codec::Decoder& d, codec::Element e, std::vector<LessonSectionType>& out);
void readRawSectionList(codec::Decoder& d, codec::Element e, std::vector<LessonSectionType>& out);

// The six sections in declaration order.
const std::vector<LessonSectionType>& allLessonSectionTypes();

// Display names in the current locale ("Watch", "Speak", "Practice", "Talk", "Learn", "Listen").
// title and label give the same texts; the player uses one for headings and one for buttons.
std::string title(LessonSectionType section);
std::string label(LessonSectionType section);
// The names within a lesson: where the guided input stands in for a learn section the lesson
// does not have (TutorLesson::showsGuidedInputAsLearn), the guided-input section is "Learn".
// Without a lesson (nullptr), or for any other section, the names above.
std::string title(LessonSectionType section, const TutorLesson* lesson);
std::string label(LessonSectionType section, const TutorLesson* lesson);

// The localization key of the text that offers to move on to the section ("Continue to Watch");
// the interface resolves it when it shows it.
std::string_view continueTitle(LessonSectionType section);

// The section's picture: the filled glyph of the icon set, except for the conversation section,
// which shows the catalogue's own "talk" picture.
AssetImage icon(LessonSectionType section);
