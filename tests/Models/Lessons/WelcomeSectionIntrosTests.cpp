/*
 * Checks the optional welcome intros for two lesson sections and the resolver that chooses between
 * them and a section's own intro. The first half covers decoding, looking up and clearing a slot
 * by section type, and equality with hashing. The second half passes a section with full media of
 * its own to LessonIntroResolver::resolve, so that a result mixing both origins would be noticed.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Models/Lessons/LessonIntroResolver.hpp"
#include "Models/Lessons/WelcomeSectionIntros.hpp"
#include "support/RecordTests.hpp"

namespace welcome_section_intros_tests {
namespace {

// Decodes afresh on each call, so a test can change its copy and still compare it with an
// untouched one.
WelcomeSectionIntros bothFilled() {
    return codec::decode<WelcomeSectionIntros>(fixture("contracts/WelcomeSectionIntros.json"));
}

TEST(WelcomeSectionIntros, EmptyAndNullAreAbsentButAnEmptyPayloadIsPresent) {
    const auto empty = codec::decode<WelcomeSectionIntros>("{}");
    EXPECT_FALSE(empty.guidedInput || empty.shadowing);
    EXPECT_EQ(codec::encode(empty), "{}");
    EXPECT_EQ(codec::decode<WelcomeSectionIntros>(R"({"guided_input":null})"), empty);

    // An empty object still fills the slot. It must be written back as {} and stay unequal to a
    // missing slot, although it holds no media.
    const auto blank = codec::decode<WelcomeSectionIntros>(R"({"shadowing":{}})");
    ASSERT_TRUE(blank.shadowing);
    EXPECT_FALSE(blank.shadowing->introVideoUrl || blank.shadowing->introAudioUrl ||
                 blank.shadowing->introVideoMuxPlaybackId);
    EXPECT_EQ(codec::encode(blank), R"({"shadowing":{}})");
    EXPECT_NE(blank, empty);
}

// A wrong type is an error at its own path and is not read as an absent intro.
TEST(WelcomeSectionIntros, MalformedPayloadsFail) {
    const JSONValue base = fixtureValue("contracts/WelcomeSectionIntros.json");
    const std::vector<DecodeFailure> cases = {
        {"video URL a number", edited(base, {"guided_input", "intro_video_url"}, 3), "typeMismatch",
         "guidedInput \u2192 introVideoUrl"},
        {"payload a string", edited(base, {"shadowing"}, "speak"), "typeMismatch", "shadowing"},
    };
    for (const auto& failure : cases) expectDecodeFailure<WelcomeSectionIntros>(failure);
}

// Guided input and shadowing are the two section types with a slot; the others must give no
// payload even when both slots are filled.
TEST(WelcomeSectionIntros, PayloadOfASection) {
    const auto intros = bothFilled();
    EXPECT_EQ(intros.payload(LessonSectionType::guidedInput), intros.guidedInput);
    EXPECT_EQ(intros.payload(LessonSectionType::shadowing), intros.shadowing);
    for (auto section : {LessonSectionType::speaking, LessonSectionType::conversation, LessonSectionType::learn,
                         LessonSectionType::listen}) {
        SCOPED_TRACE(std::string(rawValue(section)));
        EXPECT_FALSE(intros.payload(section));
    }
}

TEST(WelcomeSectionIntros, ClearingASlot) {
    auto intros = bothFilled();
    // A section without a slot has nothing to clear, so the call must leave both payloads in
    // place.
    intros.clearPayload(LessonSectionType::learn);
    EXPECT_EQ(intros, bothFilled());
    intros.clearPayload(LessonSectionType::shadowing);
    EXPECT_FALSE(intros.shadowing);
    EXPECT_EQ(intros.guidedInput, bothFilled().guidedInput);
    intros.clearPayload(LessonSectionType::guidedInput);
    EXPECT_EQ(intros, WelcomeSectionIntros{});
}

TEST(WelcomeSectionIntros, EqualityAndHashingAreCaseSensitiveAndSeeAbsence) {
    const auto intros = bothFilled();
    auto upper = intros;
    // Addresses are compared as exact text, without folding case.
    upper.guidedInput->introVideoUrl = "https://media.tavlio.app/welcome/Watch-intro.mp4";
    EXPECT_NE(upper, intros);
    auto noVideo = intros;
    noVideo.guidedInput->introVideoUrl.reset();
    EXPECT_NE(noVideo, intros);
    // The second element is a separately decoded equal value, so the set holds two entries only if
    // equal intros hash alike.
    std::unordered_set<WelcomeSectionIntros> set{intros, bothFilled(), upper};
    EXPECT_EQ(set.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// The intro resolver

LessonSection sectionWithOwnIntro(std::string type) {
    // The values are positional and audio comes before video. Each address names its origin, so a
    // failed check shows which intro a value came from.
    return {std::move(type),
            "https://own/audio.m4a",
            "https://own/video.mp4",
            "OwnPlayback",
            "https://own/outro.m4a",
            {},
            {}};
}

// The fields run video, playback id, audio, which differs from the order in the section above;
// keep that in mind when adding a row.
struct Expected {
    std::optional<std::string> videoUrl;
    std::optional<std::string> muxPlaybackId;
    std::optional<std::string> audioUrl;
    bool isWelcomeTutorial;
};

// Members are compared one by one, so a failure names the member that differs.
void expectResolved(const LessonIntroResolver::Resolved& resolved, const Expected& expected) {
    EXPECT_EQ(resolved.videoUrl, expected.videoUrl);
    EXPECT_EQ(resolved.muxPlaybackId, expected.muxPlaybackId);
    EXPECT_EQ(resolved.audioUrl, expected.audioUrl);
    EXPECT_EQ(resolved.isWelcomeTutorial, expected.isWelcomeTutorial);
}

// What a section resolves to when no welcome intro applies. The section's outro has no place in
// it.
const Expected kOwn{"https://own/video.mp4", "OwnPlayback", "https://own/audio.m4a", false};

// A welcome intro is usable when it has a video or an audio address, and it then replaces the
// section's intro as a whole. Members it lacks stay absent and are not filled from the section.
TEST(LessonIntroResolver, PrefersAUsableWelcomeIntro) {
    using P = WelcomeSectionIntroPayload;
    struct Case {
        std::string name;
        std::string sectionType;
        std::optional<WelcomeSectionIntros> welcome;
        Expected expected;
    };
    // A payload lists video, audio and playback id in that order, and the intros list guided input
    // before shadowing. In the first row the shadowing slot holds audio alone, so the section's
    // own video and playback id vanish from the result. In the third row the video address is "",
    // which still counts as present and is passed on as it is. Section types must match the wire
    // value exactly, so "Shadowing" finds no slot.
    const std::vector<Case> cases = {
        {"welcome audio alone replaces the section's whole intro",
         "shadowing",
         WelcomeSectionIntros{{}, P{{}, "https://welcome/speak.m4a", {}}},
         {std::nullopt, std::nullopt, "https://welcome/speak.m4a", true}},
        {"a playback id alone is not usable", "guided_input", WelcomeSectionIntros{P{{}, {}, "WelcomeOnly"}, {}}, kOwn},
        {"an empty video URL counts as present",
         "guided_input",
         WelcomeSectionIntros{P{"", {}, {}}, {}},
         {"", std::nullopt, std::nullopt, true}},
        {"a welcome video without a playback id does not borrow the section's",
         "guided_input",
         WelcomeSectionIntros{P{"https://welcome/watch.mp4", {}, {}}, {}},
         {"https://welcome/watch.mp4", std::nullopt, std::nullopt, true}},
        {"the other slot does not count", "shadowing", WelcomeSectionIntros{P{"https://welcome/watch.mp4", {}, {}}, {}},
         kOwn},
        {"no welcome intros", "guided_input", std::nullopt, kOwn},
        {"legacy conversation type", "ai_conversation",
         WelcomeSectionIntros{P{"https://w/v.mp4", {}, {}}, P{"https://w/v.mp4", {}, {}}}, kOwn},
        {"unknown type", "natural_input", WelcomeSectionIntros{P{"https://w/v.mp4", {}, {}}, {}}, kOwn},
        {"wire value in other case", "Shadowing", WelcomeSectionIntros{{}, P{"https://w/v.mp4", {}, {}}}, kOwn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectResolved(LessonIntroResolver::resolve(sectionWithOwnIntro(c.sectionType), c.welcome), c.expected);
    }
}

TEST(LessonIntroResolver, SectionsWithoutASlotAlwaysPlayTheirOwn) {
    // Both slots are filled, so a resolver that reached for the wrong one would return welcome
    // media and fail the check.
    const WelcomeSectionIntros full = bothFilled();
    for (auto type : {"speaking", "conversation", "learn", "listen"}) {
        SCOPED_TRACE(type);
        expectResolved(LessonIntroResolver::resolve(sectionWithOwnIntro(type), full), kOwn);
    }
    // Without media of its own a section resolves to nothing, still flagged as its own.
    expectResolved(LessonIntroResolver::resolve(LessonSection{.type = "learn"}, std::nullopt),
                   {std::nullopt, std::nullopt, std::nullopt, false});
}

}  // namespace
}  // namespace welcome_section_intros_tests
