#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/Content/ContentItem.hpp"

// The screens a lesson is played through; the video screens carry the item they play.
class LessonScreenType {
public:
    enum class Kind : std::uint8_t { lessonPreparation, guidedInput, shadowing, speaking, conversation, lessonOutro };

    static LessonScreenType lessonPreparation() { return LessonScreenType(Kind::lessonPreparation); }
    static LessonScreenType guidedInput(ContentItem video) { return {Kind::guidedInput, std::move(video)}; }
    static LessonScreenType shadowing(ContentItem video) { return {Kind::shadowing, std::move(video)}; }
    static LessonScreenType speaking(ContentItem video) { return {Kind::speaking, std::move(video)}; }
    static LessonScreenType conversation() { return LessonScreenType(Kind::conversation); }
    static LessonScreenType lessonOutro() { return LessonScreenType(Kind::lessonOutro); }

    // The screen of a section's wire value: "guided_input", "shadowing", "speaking" with the
    // video; "conversation" and "ai_conversation" without it; nothing for any other value.
    static std::optional<LessonScreenType> fromSectionType(std::string_view sectionType, const ContentItem& video);

    // The screens before the first video: lessonPreparation alone.
    static const std::vector<LessonScreenType>& preparationScreens();

    Kind kind() const { return kind_; }
    const std::optional<ContentItem>& video() const { return video_; }

    // The case name, directly followed by the video's id for video screens ("shadowingc1").
    std::string identifier() const;
    bool isPreparationScreen() const;

    // Screens are the same when their identifiers are.
    bool operator==(const LessonScreenType& other) const;

private:
    explicit LessonScreenType(Kind kind) : kind_(kind) {}
    LessonScreenType(Kind kind, ContentItem video) : kind_(kind), video_(std::move(video)) {}

    Kind kind_;
    std::optional<ContentItem> video_;
};

template <>
struct std::hash<LessonScreenType> {
    std::size_t operator()(const LessonScreenType& screen) const noexcept;
};

// The stages of one segment of a speaking exercise.
enum class SegmentStage : std::uint8_t { listening, speaking, speakingFailed, speakingFinished };
