#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Users/CaptionToggleMode.hpp"
#include "Models/RecordEquality.hpp"

// One timed piece of caption text: a word or a short phrase, times in seconds from the start
// of the video.
struct Caption {
    std::string text;
    double startTime = 0;
    double endTime = 0;

    // Whether the text holds a letter, a mark or a decimal digit: pieces of punctuation and
    // blanks are not words a learner can tap.
    bool hasLetterOrDigit() const;
};
BOOST_DESCRIBE_STRUCT(Caption, (), (text, startTime, endTime))
TAVLIO_EQUATABLE(Caption)

// One sentence of a video's captions, with the optional word timings and the annotations
// the service adds to it.
struct CaptionSegment {
    std::string id;
    std::string text;
    double startTime = 0;
    double endTime = 0;
    std::optional<std::vector<Caption>> wordLevelCaptions;
    std::optional<bool> isShadowed;
    std::optional<std::vector<std::vector<std::int64_t>>> blurredWordGroups;
    std::optional<std::string> thumbnailUrl;
    std::optional<std::string> translation;
    std::optional<std::string> contextNote;
    std::optional<std::string> analyzedAt;
    std::optional<std::int64_t> promptVersion;

    double duration() const { return endTime - startTime; }
    double midpoint() const { return startTime + duration() * 0.5; }

    // The text split at every single space; empty pieces stay, so word indices line up with
    // the service's blurred word groups.
    std::vector<std::string> words() const;

    // The word-level captions re-cut to one word each, the source's time shared out by
    // character count. Pieces without a letter or digit are dropped but keep their share of
    // time, so the words after them stay where they are spoken.
    std::vector<Caption> wordCaptions() const;

    bool operator==(const CaptionSegment& other) const;
};
BOOST_DESCRIBE_STRUCT(CaptionSegment, (),
                      (id, text, startTime, endTime, wordLevelCaptions, isShadowed, blurredWordGroups, thumbnailUrl,
                       translation, contextNote, analyzedAt, promptVersion))

// How a lesson player shows captions and translations. Not exchanged with the service.
enum class CaptionsVisibility : std::int64_t {
    captionsOnly = 0,
    captionsAndTranslations = 1,
    none = 2,
    captionsAndTranslationsLarge = 3,
};

template <>
struct codec::EnumIntegers<CaptionsVisibility> {
    static constexpr auto table = codec::integerTable<CaptionsVisibility>({
        {CaptionsVisibility::captionsOnly, 0},
        {CaptionsVisibility::captionsAndTranslations, 1},
        {CaptionsVisibility::none, 2},
        {CaptionsVisibility::captionsAndTranslationsLarge, 3},
    });
    static constexpr std::string_view name = "CaptionsVisibility";
};

bool showsTranslations(CaptionsVisibility visibility);
// What the caption button switches to and from for the learner's preference.
CaptionsVisibility shownState(CaptionToggleMode mode);
CaptionsVisibility hiddenState(CaptionToggleMode mode);
// The visibility after one press of the caption button.
CaptionsVisibility toggled(CaptionsVisibility current, CaptionToggleMode mode);

// The word-alignment model the service used for word timings.
BOOST_DEFINE_FIXED_ENUM_CLASS(AlignmentModel, std::uint8_t, mfa, wav2vec)
