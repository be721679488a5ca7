/*
 * Checks the tutor record from decoding through to the values derived from it, such as URLs, link
 * text, initial, video source and learner summary. Tests start either from the full fixture, often
 * with one key edited, or from a bare tutor holding just the required keys. The bare one lets a
 * test set the member it is about and be sure that no other optional influences the result.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/Tutor.hpp"
#include "support/RecordTests.hpp"

namespace tutor_tests {
namespace {

Tutor fullTutor() { return codec::decode<Tutor>(fixture("lessons/tutor_full.json")); }

// Built by decoding rather than by assignment, so a newly required key makes this throw and shows
// up in each test that uses it.
Tutor bareTutor() {
    return codec::decode<Tutor>(
        R"({"id":"t","slug":"s","name":"N","title":"T","short_description":"D","languages":[],"teaching_language":"english"})");
}

TEST(Tutor, MissingRequiredKeysFailAtTheFirstInTableOrder) {
    const JSONValue base = fixtureValue("lessons/tutor_full.json");
    // Only languages is gone at this point. edited yields JSON text, so it is parsed again here to
    // allow a second edit below, where slug is removed as well. With both missing, slug must be
    // the key reported.
    JSONValue withoutBoth = codec::parseJSON(edited(base, {"languages"}, std::nullopt));
    // In an edit, std::nullopt removes the key while nullptr writes a JSON null, which is why the
    // first gives keyNotFound and the second valueNotFound for a required key. A numeric step such
    // as "0" selects an array element and appears as "Index 0" in the reported path.
    const std::vector<DecodeFailure> cases = {
        {"no languages", edited(base, {"languages"}, std::nullopt), "keyNotFound", "languages"},
        {"no teaching language", edited(base, {"teaching_language"}, std::nullopt), "keyNotFound", "teachingLanguage"},
        {"no languages and no slug", edited(withoutBoth, {"slug"}, std::nullopt), "keyNotFound", "slug"},
        {"city a number", edited(base, {"city"}, 5), "typeMismatch", "city"},
        {"created at unreadable", edited(base, {"created_at"}, "last spring"), "dataCorrupted", "createdAt",
         "Unable to parse date string: last spring"},
        {"course without position", edited(base, {"courses", "0", "position"}, std::nullopt), "keyNotFound",
         "courses \u2192 Index 0 \u2192 position"},
        {"proficiency without level", edited(base, {"languages", "0", "level"}, nullptr), "valueNotFound",
         "languages \u2192 Index 0 \u2192 level"},
        {"layout flag as text", edited(base, {"layout", "is_streak_enabled"}, "no"), "typeMismatch",
         "layout \u2192 isStreakEnabled"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<Tutor>(failure);
    // A null optional is simply absent.
    EXPECT_FALSE(codec::decode<Tutor>(edited(base, {"city"}, nullptr)).city);
}

TEST(Tutor, AnUnknownTeachingLanguageIsKeptAndWrittenBack) {
    auto tutor =
        codec::decode<Tutor>(edited(fixtureValue("lessons/tutor_full.json"), {"teaching_language"}, "tagalog"));
    EXPECT_EQ(tutor.teachingLanguage, Language::unsupported("tagalog"));
    // The encoded tree is checked too, since keeping the unknown text in memory is of no use if it
    // is lost on writing.
    EXPECT_EQ(codec::encodeToValue(tutor)["teaching_language"], JSONValue("tagalog"));
}

// The keys are expected in alphabetical order. The empty languages list is among them: a required
// list is written even when it has no elements, whereas absent optionals leave no key.
TEST(Tutor, ATutorWithoutOptionalsEncodesItsSevenRequiredKeys) {
    EXPECT_EQ(testing_support::keysOf(codec::encodeToValue(bareTutor())),
              (std::vector<std::string>{"id", "languages", "name", "short_description", "slug", "teaching_language",
                                        "title"}));
}

TEST(Tutor, URLHelpers) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> url;
    };
    // Absent text, empty text and text that does not parse all give no URL. The third row fails
    // because the bracket of its IPv6 host is never closed.
    for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt},
                                           {"", std::nullopt},
                                           {"http://[::1", std::nullopt},
                                           {"https://cdn.tavlio.app/p.jpg", "https://cdn.tavlio.app/p.jpg"}}) {
        Tutor tutor = bareTutor();
        // All three members get the same text, so one expected value serves the three helpers in
        // the loop below.
        tutor.profilePictureUrl = tutor.largeProfilePictureUrl = tutor.titleWordmarkUrl = c.text;
        for (const auto& url : {tutor.profilePictureURL(), tutor.largeProfilePictureURL(), tutor.titleWordmarkURL()})
            EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url) << c.text.value_or("(absent)");
    }
}

// The link helpers accept text typed without a scheme, so the URL and the display text are derived
// by separate rules and each row states both.
TEST(Tutor, LinkAndItsDisplayText) {
    struct Case {
        std::optional<std::string> link;
        std::optional<std::string> url;
        std::optional<std::string> display;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"HTTPS://Example.com/Me", "HTTPS://Example.com/Me", "Example.com/Me"},
        {"http://www.jiwoo.kr/about/", "http://www.jiwoo.kr/about/", "jiwoo.kr/about/"},
        {"jiwoo.kr", "https://jiwoo.kr", "jiwoo.kr"},
        {"WWW.Jiwoo.kr", "https://WWW.Jiwoo.kr", "Jiwoo.kr"},
        {"ftp://files.jiwoo.kr", "https://ftp://files.jiwoo.kr", "files.jiwoo.kr"},
        {"https://a.kr/x://y", "https://a.kr/x://y", "a.kr/x://y"},
    };
    for (const Case& c : cases) {
        Tutor tutor = bareTutor();
        tutor.link = c.link;
        auto url = tutor.linkURL();
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url) << c.link.value_or("(absent)");
        EXPECT_EQ(tutor.linkDisplayText(), c.display) << c.link.value_or("(absent)");
    }
}

// The initial is a whole user-perceived character, not a byte or a code point, and its case is
// left alone, so "maya" gives "m". An empty name gives an empty initial.
TEST(Tutor, InitialIsTheFirstWholeCharacter) {
    struct Case {
        std::string name;
        std::string initial;
    };
    // In the jamo row U+110C and U+1175 combine into one syllable and U+110B starts the next, so
    // the initial is the first six bytes. In the last row a woman, a zero-width joiner and a
    // school form one emoji of eleven bytes, which must not be split.
    for (const Case& c :
         std::vector<Case>{{"", ""},
                           {"maya", "m"},
                           {"\xEC\xA7\x80\xEC\x9A\xB0", "\xEC\xA7\x80"},                          // 지우
                           {"\xE1\x84\x8C\xE1\x85\xB5\xE1\x84\x8B", "\xE1\x84\x8C\xE1\x85\xB5"},  // jamo
                           {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x8F\xAB Ana",
                            "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x8F\xAB"}}) {  // 👩‍🏫
        Tutor tutor = bareTutor();
        tutor.name = c.name;
        EXPECT_EQ(tutor.initial(), c.initial) << c.name;
    }
}

TEST(Tutor, DerivedFlagsAndLabels) {
    Tutor tutor = bareTutor();
    EXPECT_FALSE(tutor.hasCourses());
    // A list that is present but empty counts the same as an absent one.
    tutor.courses = std::vector<Course>{};
    EXPECT_FALSE(tutor.hasCourses());
    tutor.courses->push_back(Course{.id = "c", .title = "C"});
    EXPECT_TRUE(tutor.hasCourses());
    // The bare tutor has no layout, so this is the style used when nothing was chosen.
    EXPECT_EQ(tutor.homeStyle(), Tutor::HomeStyle::feed);
    EXPECT_EQ(codec::enumFromRawValue<Tutor::HomeStyle>("lesson"), Tutor::HomeStyle::lesson);
    // Raw values match by exact case, so "Feed" names no style.
    EXPECT_FALSE(codec::enumFromRawValue<Tutor::HomeStyle>("Feed"));
    EXPECT_EQ(tutor.tutorLabel(), "Tutor N");
}

// Both members play a part: the address decides whether there is a source at all, and the playback
// id decides which kind it is.
TEST(Tutor, IntroVideoSourceNeedsAUsableAddress) {
    Tutor tutor = bareTutor();
    // A playback id without an address gives no source, and an empty address is treated the same
    // way.
    tutor.introVideoMuxPlaybackId = "abc";
    EXPECT_FALSE(tutor.introVideoSource());
    tutor.introVideoUrl = "";
    EXPECT_FALSE(tutor.introVideoSource());
    tutor.introVideoUrl = "https://cdn.tavlio.app/intro.mp4";
    EXPECT_EQ(tutor.introVideoSource(), PlaybackSource::mux("abc"));
    // An empty playback id counts as missing, so the source falls back to the plain address.
    tutor.introVideoMuxPlaybackId = "";
    EXPECT_EQ(tutor.introVideoSource(), PlaybackSource::url(*URL::parse("https://cdn.tavlio.app/intro.mp4")));
}

TEST(Tutor, AsALearnerSummary) {
    const MiniUser user = fullTutor().miniUser();
    EXPECT_EQ(user.id, "tutor-1");
    EXPECT_EQ(user.name, "\xEC\xA7\x80\xEC\x9A\xB0");
    EXPECT_EQ(user.profilePictureUrl, URL::parse("https://cdn.tavlio.app/tutors/jiwoo/profile.jpg"));
    // Each optional is tested for presence, so a summary that began to fill in one of these
    // members would fail here.
    EXPECT_FALSE(user.username || user.secondsImmersedToday || user.didCompleteTodaysAssignment || user.lastActiveAt ||
                 user.todaysContent || user.localImageName || user.lessonProgressStatus || user.lastLessonActivityAt ||
                 user.completedToday || user.freeResponseText || user.freeResponseAudioUrl || user.rowId);
    Tutor unpictured = bareTutor();
    // Empty picture text must become an absent URL rather than an empty one.
    unpictured.profilePictureUrl = "";
    EXPECT_FALSE(unpictured.miniUser().profilePictureUrl);
}

// Each change is made to a copy of the full tutor, so the copy differs in one respect. The
// dereferences and at(1) rely on the fixture having a creation date and at least two personal
// photos.
TEST(Tutor, EqualityComparesEveryMember) {
    const Tutor base = fullTutor();
    EXPECT_EQ(base, fullTutor());
    Tutor later = base;
    later.createdAt = *later.createdAt + std::chrono::seconds(1);
    EXPECT_NE(base, later);
    Tutor swapped = base;
    // Photo order is part of equality, so the same two addresses in another order make a different
    // tutor.
    std::swap(swapped.personalPhotoUrls->at(0), swapped.personalPhotoUrls->at(1));
    EXPECT_NE(base, swapped);
    // Locale entries are compared as a map: the same pairs sent in another order still give an
    // equal tutor.
    Tutor reordered = codec::decode<Tutor>(
        edited(fixtureValue("lessons/tutor_full.json"), {"intro_video_urls_by_locale"},
               codec::parseJSON(
                   R"({"zh_Hant":"https://cdn.tavlio.app/intro-zh.mp4","ko":"https://cdn.tavlio.app/intro-ko.mp4"})")));
    EXPECT_EQ(base, reordered);
    // Locale codes are data, not member names, so the underscore survives decoding.
    EXPECT_TRUE(base.introVideoUrlsByLocale->contains("zh_Hant"));
}

TEST(Tutor, PreviewTutorsTeachTheirLanguages) {
    EXPECT_EQ(Tutor::previewEnglish().teachingLanguage, Language::english());
    EXPECT_EQ(Tutor::previewKorean().teachingLanguage, Language::korean());
    // Two separate calls must agree, which would break if a preview held a compared value that
    // changes per call, such as a random id.
    EXPECT_EQ(Tutor::previewEnglish(), Tutor::previewEnglish());
    EXPECT_FALSE(Tutor::previewEnglish().languages.empty());
    EXPECT_TRUE(Tutor::previewEnglish().profilePictureURL());
}

}  // namespace
}  // namespace tutor_tests
