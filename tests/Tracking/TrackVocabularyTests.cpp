/*
 * These tests pin the strings and numbers that stand for the tracking enums, using the codec
 * lookups in both directions. A changed raw value, an altered number of cases or a looser match
 * fails here. Lookups return an empty optional for unknown input, which the tests use to show that
 * case and trailing spaces count.
 */
#include <gtest/gtest.h>

#include "Tracking/Track.hpp"

namespace track_vocabulary_tests {
namespace {

using codec::enumFromRawValue;
using codec::rawValue;

TEST(TrackVocabularyTest, RawValuesMatchExactly) {
    EXPECT_EQ(enumFromRawValue<Track::TrackObject>("Account"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<Track::TrackObject>("account "), std::nullopt);
    EXPECT_EQ(enumFromRawValue<Track::TrackObject>("app_review"), Track::TrackObject::app_review);
    EXPECT_EQ(codec::allCases<Track::TrackObject>().size(), 11u);

    // Here the raw value differs from the enumerator's name, and only the raw value is accepted by
    // the lookup.
    EXPECT_EQ(rawValue(Track::FeatureFlag::smsUseBird), "sms-use-bird");
    EXPECT_EQ(enumFromRawValue<Track::FeatureFlag>("smsUseBird"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<Track::FeatureFlag>("POOisRequired"), Track::FeatureFlag::POOisRequired);

    // The enumerator none is written as control, so the text "none" finds nothing.
    EXPECT_EQ(enumFromRawValue<Track::Treatment::FFOTextMessageContext>("control"),
              Track::Treatment::FFOTextMessageContext::none);
    EXPECT_EQ(enumFromRawValue<Track::Treatment::FFOTextMessageContext>("none"), std::nullopt);
    EXPECT_EQ(rawValue(Track::Treatment::FFOTextMessageContext::none), "control");

    auto bodies = codec::allCases<Track::Treatment::POOTextMessageBody>();
    ASSERT_EQ(bodies.size(), 7u);
    EXPECT_EQ(bodies.front(), Track::Treatment::POOTextMessageBody::empty);
    EXPECT_EQ(rawValue(bodies.back()), "downToTryThis");

    EXPECT_EQ(enumFromRawValue<Track::CrashCode>(1), std::nullopt);
    EXPECT_EQ(enumFromRawValue<Track::CrashCode>(0), Track::CrashCode::standard);
    EXPECT_EQ(rawValue(Track::CrashDomain::notification), "notification");
    EXPECT_EQ(rawValue(Track::Experiment::cmn_shouldShowNonConstraintToggle), "cmn_shouldShowNonConstraintToggle");
}

TEST(TrackVocabularyTest, InviteCountsRunFromOneToFive) {
    std::int64_t expected = 1;
    for (auto value : codec::allCases<Track::Treatment::POONumberOfInvites>()) EXPECT_EQ(count(value), expected++);
    // expected starts at 1 and grows with each case, so 6 proves that five were visited. An empty
    // list would skip the loop's checks, leave 1 and fail here.
    EXPECT_EQ(expected, 6);
}

}  // namespace
}  // namespace track_vocabulary_tests
