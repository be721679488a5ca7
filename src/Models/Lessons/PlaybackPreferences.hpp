#pragma once

// The lesson player's settings: playback speed and rewind step, how it moves on after a step,
// and the sheets that show its settings. Nothing stores the preferences yet; the coded form
// below is the one to store them in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Content/ContentItem.hpp"
#include "Models/Users/Language.hpp"

// How far the rewind button jumps back; each step travels as its case name.
BOOST_DEFINE_FIXED_ENUM_CLASS(RewindType, std::uint8_t, three, five, ten)

std::string_view label(RewindType rewind);       // "3s", "5s", "10s"; not localized
double seconds(RewindType rewind);               // 3, 5, 10
std::string_view symbolName(RewindType rewind);  // the step's symbol image

struct ImmersionPreferences {
    double playbackSpeed = 1.0;  // 1.0 is normal speed
    RewindType rewindType = RewindType::five;

    // Speed 1.0 and the five-second step.
    static const ImmersionPreferences& defaultValue();
    // The speeds offered, fastest first: 1.1 down to 0.5 in steps of 0.1, with 2.0 in front for
    // a development build.
    static std::vector<double> playbackSpeedChoices(bool developmentBuild);

    // Speeds compare as numbers, so a NaN speed equals nothing.
    bool operator==(const ImmersionPreferences&) const = default;
};
// Both keys are required when decoding: the defaults above serve construction only.
BOOST_DESCRIBE_STRUCT(ImmersionPreferences, (), (playbackSpeed, rewindType))

// How the player moves on after a step; raw values are the case names, in camel case.
BOOST_DEFINE_FIXED_ENUM_CLASS(ContinueType, std::uint8_t, swipeToContinue, swipeForNextVideo, justContinue)

std::string title(ContinueType type);  // localized
std::string_view symbolName(ContinueType type);

// The player's settings sheets, two of them about a language or a video.
class ImmersionPreferencesModalType {
public:
    enum class Kind : std::uint8_t { algorithm, originalVideo, menu, guide, lessonPreferences, feedPreferences };

    // The two sheet heights, in points.
    struct Detent {
        double height = 0;
        bool operator==(const Detent&) const = default;
    };
    struct Detents {
        static constexpr Detent compact{275};
        static constexpr Detent tall{400};
    };

    static ImmersionPreferencesModalType algorithm(Language language);
    static ImmersionPreferencesModalType originalVideo(ContentItem video);
    static ImmersionPreferencesModalType menu() { return ImmersionPreferencesModalType(Kind::menu); }
    static ImmersionPreferencesModalType guide() { return ImmersionPreferencesModalType(Kind::guide); }
    static ImmersionPreferencesModalType lessonPreferences() {
        return ImmersionPreferencesModalType(Kind::lessonPreferences);
    }
    static ImmersionPreferencesModalType feedPreferences() {
        return ImmersionPreferencesModalType(Kind::feedPreferences);
    }

    Kind kind() const { return kind_; }
    const std::optional<Language>& language() const { return language_; }
    const std::optional<ContentItem>& video() const { return video_; }

    // The sheet's title in the current locale: "Your Korean Algorithm", "Original Video",
    // "Preferences", "Learning Preferences"; empty for the menu and the guide.
    std::string title() const;
    // compact for the menu, tall for every other sheet.
    Detent detent() const;

    // Two sheets are the same when their titles are: the menu is the guide, any two video sheets
    // are one, and two language sheets are one when the languages have the same name.
    bool operator==(const ImmersionPreferencesModalType& other) const { return title() == other.title(); }

private:
    explicit ImmersionPreferencesModalType(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<Language> language_;
    std::optional<ContentItem> video_;
};
