/*
 * Runs encounter and enriched-term records through the codec from stored JSON fixtures, checks the
 * decoded fields, and checks that encoding and decoding again gives an equal record. Failure tests
 * start from a good fixture, change one path in it and state the error kind and coding path they
 * expect. The remaining tests work on in-memory values: identity, equality, hashing, the active
 * meaning and the thumbnail list. Fixture values are repeated here as literals, so a changed
 * fixture needs its expectations changed too. The tests share no mutable state and can run in any
 * order.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include "Models/Vocabulary/EnrichedVocab.hpp"
#include "Models/Vocabulary/VocabEncounters.hpp"
#include "support/RecordTests.hpp"

namespace vocab_encounters_tests {

using Kind = DecodingError::Kind;

namespace {

// ---------------------------------------------------------------------------------------------
// Encounters

TEST(VocabUniqueEncounter, DecodesTheSlimSegmentAndContent) {
    auto encounter = codec::decode<VocabUniqueEncounter>(fixture("contracts/VocabUniqueEncounter.json"));
    // The braces fill the fields by position: id, text, start, end, thumbnail. Reordering the
    // struct's members would change what this literal means.
    EXPECT_EQ(encounter.captionSegment,
              (SlimCaptionSegment{"seg-9", "학교에 갔어요.", 12.5, 14.25, "https://img.example/seg-9.jpg"}));
    EXPECT_EQ(encounter.content,
              (SlimContent{"mux-1", "https://www.youtube.com/watch?v=abc", ContentSourceType::youtube, "portrait"}));
    EXPECT_EQ(encounter.lessonId, "lesson-4");
    EXPECT_EQ(encounter.vocabTermMeaningId, "vm-gada-1");
    EXPECT_EQ(encounter.termStartTime, 13.0);
    EXPECT_EQ(encounter.termEndTime, 13.4);
    EXPECT_EQ(encounter.viewedAt, "2024-05-01T10:00:00Z");
    // Covers the way out as well: a field that was dropped or written under another key would make
    // the second decode fail or give an unequal record.
    EXPECT_EQ(testing_support::roundTripped(encounter), encounter);
}

TEST(VocabDrillLineEncounter, DecodesTheSlimLineAndKeepsAnEmptyViewedAt) {
    auto encounter = codec::decode<VocabDrillLineEncounter>(fixture("contracts/VocabDrillLineEncounter.json"));
    EXPECT_EQ(encounter.drillLine, (VocabDrillLineEncounter::SlimSpeakingDrillLine{
                                       "line-2", "어디 가요?", "https://audio.example/line-2.m4a", "mux-a2", 1}));
    EXPECT_EQ(encounter.drillId, "drill-7");
    EXPECT_EQ(encounter.position, 1);
    // An empty string is a present value, not a missing one, so it has to survive decoding and
    // still be written as an empty string rather than have its key left out.
    EXPECT_EQ(encounter.viewedAt, "");
    EXPECT_NE(codec::encode(encounter).find(R"("viewed_at":"")"), std::string::npos);
    EXPECT_EQ(testing_support::roundTripped(encounter), encounter);

    // The smallest input that decodes. The five keys given here are enough, zero is accepted for
    // both ordinals, and the keys left out become absent optionals instead of errors.
    auto bare = codec::decode<VocabDrillLineEncounter>(
        R"({"drill_line":{"id":"l","text":"t","sequence_order":0},"drill_id":"d","position":0})");
    EXPECT_FALSE(bare.lessonId);
    EXPECT_FALSE(bare.vocabTermMeaningId);
    EXPECT_FALSE(bare.viewedAt);
    EXPECT_FALSE(bare.drillLine.audioSourceUrl);
}

TEST(VocabEncounters, MalformedEncountersFail) {
    const JSONValue unique = fixtureValue("contracts/VocabUniqueEncounter.json");
    // Each row holds a label, the broken JSON, the expected error kind and the expected coding
    // path. Passing std::nullopt to edited removes the key and gives keyNotFound; another value
    // replaces what was there. Keys are edited by their JSON names (term_start_time), while errors
    // report the C++ style names (termStartTime), with nested levels joined by an arrow. The rows
    // also show that "12.5" is not converted to a number, that source types are case-sensitive,
    // and that an optional field such as viewedAt still fails when its type is wrong.
    const std::vector<DecodeFailure> uniqueCases = {
        {"no term start", edited(unique, {"term_start_time"}, std::nullopt), "keyNotFound", "termStartTime"},
        {"no term end", edited(unique, {"term_end_time"}, std::nullopt), "keyNotFound", "termEndTime"},
        {"unknown source type", edited(unique, {"content", "source_type"}, "vimeo"), "dataCorrupted",
         "content \u2192 sourceType"},
        {"source type in capitals", edited(unique, {"content", "source_type"}, "YouTube"), "dataCorrupted",
         "content \u2192 sourceType"},
        {"no source url", edited(unique, {"content", "source_url"}, std::nullopt), "keyNotFound",
         "content \u2192 sourceUrl"},
        {"segment without text", edited(unique, {"caption_segment", "text"}, std::nullopt), "keyNotFound",
         "captionSegment \u2192 text"},
        {"segment start as text", edited(unique, {"caption_segment", "start_time"}, "12.5"), "typeMismatch",
         "captionSegment \u2192 startTime"},
        {"viewed at a number", edited(unique, {"viewed_at"}, 5), "typeMismatch", "viewedAt"},
    };
    for (const auto& failure : uniqueCases) testing_support::expectDecodeFailure<VocabUniqueEncounter>(failure);

    const JSONValue line = fixtureValue("contracts/VocabDrillLineEncounter.json");
    // A nullptr edit writes a JSON null, which a required field reports as valueNotFound; that is
    // a different kind from the keyNotFound of a removed key.
    const std::vector<DecodeFailure> lineCases = {
        {"no position", edited(line, {"position"}, std::nullopt), "keyNotFound", "position"},
        {"no drill id", edited(line, {"drill_id"}, std::nullopt), "keyNotFound", "drillId"},
        {"line without sequence order", edited(line, {"drill_line", "sequence_order"}, std::nullopt), "keyNotFound",
         "drillLine \u2192 sequenceOrder"},
        {"null drill line", edited(line, {"drill_line"}, nullptr), "valueNotFound", "drillLine"},
    };
    for (const auto& failure : lineCases) testing_support::expectDecodeFailure<VocabDrillLineEncounter>(failure);
}

TEST(SlimContent, SourceUrlAndOrientationAreCarriedUnchecked) {
    // An empty URL and a made-up orientation pass through as plain text. The source type is the
    // exception: it must match a known raw value, so "rss" decodes while "vimeo" fails in the
    // table above.
    auto content = codec::decode<SlimContent>(R"({"source_url":"","source_type":"rss","orientation":"sideways"})");
    EXPECT_EQ(content.sourceUrl, "");
    EXPECT_EQ(content.sourceType, ContentSourceType::rss);
    EXPECT_EQ(content.orientation, "sideways");
    EXPECT_FALSE(content.muxPlaybackId);
}

TEST(SlimCaptionSegment, WithoutThumbnailWritesNoKeyAndBecomesABareSegment) {
    // The whole numbers 1 and 2 are accepted for the time fields, and an explicit null thumbnail
    // decodes just like a missing one.
    auto slim = codec::decode<SlimCaptionSegment>(R"({"id":"s","text":"t","start_time":1,"end_time":2,
                                                      "thumbnail_url":null})");
    EXPECT_FALSE(slim.thumbnailUrl);
    // Null is not written back: an absent thumbnail leaves its key out, so null on input becomes
    // no key on output.
    EXPECT_EQ(codec::encodeToValue(slim).find("thumbnail_url"), nullptr);

    auto segment = slim.asCaptionSegment();
    // The conversion carries over id, text and the two times; the remaining fields stay empty
    // because the slim form has nothing to fill them with.
    EXPECT_EQ(segment, (CaptionSegment{"s", "t", 1, 2, {}, {}, {}, {}, {}, {}, {}, {}}));

    // The conversion reads the slim segment at the time of the call, so a thumbnail set afterwards
    // appears in the next result.
    slim.thumbnailUrl = "https://img.example/s.jpg";
    EXPECT_EQ(slim.asCaptionSegment().thumbnailUrl, "https://img.example/s.jpg");
}

TEST(VocabEncounter, IdentityAndEquality) {
    const auto unique = codec::decode<VocabUniqueEncounter>(fixture("contracts/VocabUniqueEncounter.json"));
    const auto line = codec::decode<VocabDrillLineEncounter>(fixture("contracts/VocabDrillLineEncounter.json"));

    auto segmentEncounter = VocabEncounter::captionSegment(unique);
    auto lineEncounter = VocabEncounter::drillLine(line);
    // The identity is a prefix for the case followed by the id of the inner record: "cs-" plus
    // "seg-9", and "dl-" plus "line-2". The prefix keeps segments and drill lines apart in one
    // list.
    EXPECT_EQ(segmentEncounter.id(), "cs-seg-9");
    EXPECT_EQ(lineEncounter.id(), "dl-line-2");
    EXPECT_EQ(segmentEncounter.viewedAt(), "2024-05-01T10:00:00Z");
    EXPECT_EQ(lineEncounter.viewedAt(), "");
    EXPECT_EQ(segmentEncounter.lessonId(), "lesson-4");

    // The drill is not part of the identity, so the same line met in drill-7 and in drill-8 has
    // one id but compares unequal. Code that matches by id will treat the two as one entry.
    auto otherDrill = line;
    otherDrill.drillId = "drill-8";
    EXPECT_EQ(VocabEncounter::drillLine(otherDrill).id(), lineEncounter.id());
    EXPECT_NE(VocabEncounter::drillLine(otherDrill), lineEncounter);

    // An empty inner id gets no fallback; the result is the bare prefix, so two segments with
    // empty ids would share an identity.
    auto emptyId = unique;
    emptyId.captionSegment.id = "";
    EXPECT_EQ(VocabEncounter::captionSegment(emptyId).id(), "cs-");

    // Viewing the same segment again at another time changes the value but not the id.
    auto viewedLater = unique;
    viewedLater.viewedAt = "2024-06-01T10:00:00Z";
    EXPECT_EQ(VocabEncounter::captionSegment(viewedLater).id(), segmentEncounter.id());
    EXPECT_NE(VocabEncounter::captionSegment(viewedLater), segmentEncounter);

    // Same id on both sides: the cases still differ, and so do the identities.
    auto sameId = unique;
    // The segment now yields "cs-line-2" against the drill line's "dl-line-2".
    sameId.captionSegment.id = line.drillLine.id;
    auto crossed = VocabEncounter::captionSegment(sameId);
    EXPECT_NE(crossed, lineEncounter);
    EXPECT_NE(crossed.id(), lineEncounter.id());

    // A value keeps the copy it was built from.
    auto held = unique;
    auto built = VocabEncounter::captionSegment(held);
    held.viewedAt = "later";
    EXPECT_EQ(built.viewedAt(), "2024-05-01T10:00:00Z");

    EXPECT_EQ(VocabEncounter::captionSegment(unique), segmentEncounter);
    // Equal values must hash alike, or the unordered set below could keep both copies.
    EXPECT_EQ(std::hash<VocabEncounter>{}(VocabEncounter::captionSegment(unique)),
              std::hash<VocabEncounter>{}(segmentEncounter));
    // Three values go in and two stay, because the last equals the first although it was built
    // separately.
    std::unordered_set<VocabEncounter> set{segmentEncounter, lineEncounter, VocabEncounter::captionSegment(unique)};
    EXPECT_EQ(set.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Enriched terms

TEST(EnrichedVocabTerm, DecodesEveryField) {
    auto enriched = codec::decode<EnrichedVocabTerm>(fixture("vocab/enriched_vocab_term.json"));
    EXPECT_EQ(enriched.id(), "vt-gada");
    EXPECT_EQ(enriched.meanings.size(), 2u);
    EXPECT_TRUE(enriched.components.empty());
    // A fatal check, since the test goes on to treat the fixture as the fully populated one.
    ASSERT_TRUE(enriched.tutorAnnotation);
    EXPECT_EQ(enriched.uniqueEncounters.size(), 1u);
    EXPECT_EQ(enriched.uniqueEncounters[0].content.sourceType, ContentSourceType::internal);
    // The list is optional and present but empty here, so presence is asserted before it is
    // dereferenced.
    ASSERT_TRUE(enriched.drillLineEncounters);
    EXPECT_TRUE(enriched.drillLineEncounters->empty());
    EXPECT_EQ(enriched.exposureCount, 3);
    // The exposure time is kept as text and is not parsed as a date; a word like this one decodes
    // without error.
    EXPECT_EQ(enriched.lastExposedAt, "yesterday");
    EXPECT_EQ(enriched.thumbnailUrl, "https://img.example/gada.jpg");
    EXPECT_TRUE(enriched.isSaved);
    EXPECT_EQ(enriched.userNote, "Irregular in the past tense.");
    EXPECT_EQ(enriched.activeMeaningId, "vm-gada-2");
    EXPECT_EQ(testing_support::roundTripped(enriched), enriched);
    // An empty list is written as [] rather than omitted, which keeps it distinct from an absent
    // list after the next decode.
    EXPECT_NE(codec::encode(enriched).find(R"("drill_line_encounters":[])"), std::string::npos);
}

TEST(EnrichedVocabTerm, RequiredFieldsHaveNoDefaults) {
    const JSONValue base = fixtureValue("vocab/enriched_vocab_term.json");
    // A missing flag, count or list is an error, not false, zero or empty. Digits in an edit path
    // select an array element, and the error reports that element as "Index 1". A failure deep
    // inside an encounter therefore carries the whole route from the enriched term down to the
    // source type. The number 1 is not accepted as true for isSaved.
    const std::vector<DecodeFailure> cases = {
        {"no is saved", edited(base, {"is_saved"}, std::nullopt), "keyNotFound", "isSaved"},
        {"no exposure count", edited(base, {"exposure_count"}, std::nullopt), "keyNotFound", "exposureCount"},
        {"no components", edited(base, {"components"}, std::nullopt), "keyNotFound", "components"},
        {"no unique encounters", edited(base, {"unique_encounters"}, std::nullopt), "keyNotFound", "uniqueEncounters"},
        {"null term", edited(base, {"term"}, nullptr), "valueNotFound", "term"},
        {"meaning without sense order", edited(base, {"meanings", "1", "sense_order"}, std::nullopt), "keyNotFound",
         "meanings \u2192 Index 1 \u2192 senseOrder"},
        {"annotation without locale", edited(base, {"tutor_annotation", "locale"}, std::nullopt), "keyNotFound",
         "tutorAnnotation \u2192 locale"},
        {"encounter with unknown source", edited(base, {"unique_encounters", "0", "content", "source_type"}, "vimeo"),
         "dataCorrupted", "uniqueEncounters \u2192 Index 0 \u2192 content \u2192 sourceType"},
        {"is saved as a number", edited(base, {"is_saved"}, 1), "typeMismatch", "isSaved"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<EnrichedVocabTerm>(failure);

    // The drill line list is the exception among the lists: null is allowed, gives an absent
    // optional and is left out when written. The untouched fixture has an empty list there, so the
    // two records must compare unequal.
    auto absentLines = codec::decode<EnrichedVocabTerm>(edited(base, {"drill_line_encounters"}, nullptr));
    EXPECT_FALSE(absentLines.drillLineEncounters);
    EXPECT_EQ(codec::encode(absentLines).find("drill_line_encounters"), std::string::npos);
    EXPECT_NE(absentLines, codec::decode<EnrichedVocabTerm>(base.serialized()));
}

TEST(EnrichedVocabTerm, SameTermSharesTheIdentityButNotEquality) {
    auto saved = codec::decode<EnrichedVocabTerm>(fixture("vocab/enriched_vocab_term.json"));
    // The id comes from the wrapped term, so user state such as the saved flag changes equality
    // without changing identity.
    auto unsaved = saved;
    unsaved.isSaved = false;
    EXPECT_EQ(saved.id(), unsaved.id());
    EXPECT_NE(saved, unsaved);
}

// Builds a minimal meaning where only the id varies. All of them share the term id "vt" and sense
// order 0, so a caller that needs to tell two equal ids apart must set something else.
VocabTermMeaning meaning(std::string id) { return VocabTermMeaning{std::move(id), "vt", 0, {}, {}, {}, {}, {}, {}}; }

TEST(EnrichedVocabTerm, ActiveMeaning) {
    struct Case {
        std::string name;
        std::vector<std::string> meaningIds;
        std::optional<std::string> activeMeaningId;
        // Position of the expected meaning in the list, or nothing when no meaning should be
        // returned.
        std::optional<std::size_t> expectedIndex;
    };
    // A named id selects the first meaning that carries it. An unknown or absent id falls back to
    // index 0, and an empty list gives nothing even when an id is set. For m0, m1, m1 with "m1"
    // the answer is index 1, not 2.
    const std::vector<Case> cases = {
        {"no meanings", {}, "m1", std::nullopt},
        {"no meanings, no id", {}, std::nullopt, std::nullopt},
        {"second named", {"m1", "m2"}, "m2", 1},
        {"unknown id falls back to the first", {"m1", "m2"}, "m9", 0},
        {"no id gives the first", {"m1", "m2"}, std::nullopt, 0},
        {"the earlier of two with the id", {"m0", "m1", "m1"}, "m1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnrichedVocabTerm enriched{};
        for (std::size_t i = 0; i < c.meaningIds.size(); ++i) {
            auto m = meaning(c.meaningIds[i]);
            m.senseOrder = std::int64_t(i);  // tells the two "m1" apart
            enriched.meanings.push_back(m);
        }
        enriched.activeMeaningId = c.activeMeaningId;
        auto active = enriched.activeMeaning();
        // Fatal on a mismatch, because the comparison below dereferences expectedIndex whenever a
        // meaning was returned.
        ASSERT_EQ(active.has_value(), c.expectedIndex.has_value());
        if (active) {
            // Compares the whole meaning rather than its id, so picking the later duplicate would
            // fail on its sense order.
            EXPECT_EQ(*active, enriched.meanings[*c.expectedIndex]);
        }
    }
}

TEST(EnrichedVocabTerm, EncounterThumbnailsOfTheFirstThreeEncountersOnly) {
    // Makes an otherwise empty encounter that differs only in its thumbnail.
    auto encounter = [](std::optional<std::string> thumbnail) {
        VocabUniqueEncounter e{};
        e.captionSegment.thumbnailUrl = std::move(thumbnail);
        return e;
    };
    struct Case {
        std::string name;
        std::vector<std::optional<std::string>> thumbnails;
        std::vector<std::string> expected;
    };
    // The limit applies to the encounters looked at, not to the thumbnails found: with thumbnails
    // on the fourth and fifth alone the result is empty. Within the first three, absent and empty
    // ones are skipped without a later encounter taking their place, and the order is kept, so 1,
    // none, 3 gives 1 and 3.
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"only the fourth and fifth have one",
         {std::nullopt, std::nullopt, std::nullopt, "https://x/4.jpg", "https://x/5.jpg"},
         {}},
        {"second missing",
         {"https://x/1.jpg", std::nullopt, "https://x/3.jpg"},
         {"https://x/1.jpg", "https://x/3.jpg"}},
        {"empty text is skipped", {"", "https://x/2.jpg"}, {"https://x/2.jpg"}},
        {"at most three",
         {"https://x/1.jpg", "https://x/2.jpg", "https://x/3.jpg", "https://x/4.jpg"},
         {"https://x/1.jpg", "https://x/2.jpg", "https://x/3.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnrichedVocabTerm enriched{};
        enriched.thumbnailUrl = "https://x/term.jpg";  // takes no part
        for (const auto& thumbnail : c.thumbnails) enriched.uniqueEncounters.push_back(encounter(thumbnail));
        std::vector<std::string> texts;
        for (const auto& url : enriched.encounterThumbnailUrls()) texts.push_back(url.absoluteString());
        EXPECT_EQ(texts, c.expected);
    }
}

}  // namespace

}  // namespace vocab_encounters_tests
