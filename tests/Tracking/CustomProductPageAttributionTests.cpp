/*
 * Feeds links to the attribution object and checks which it accepts and what it keeps. An accepted
 * link yields a slug, the slug yields a tutor id, and both go into the settings store and into one
 * tracked event. Later links are still accepted but change nothing. The tests that handle links
 * put the recording tracker in place first, then a store with an empty path, then the attribution
 * object that works on that store.
 */
#include <gtest/gtest.h>

#include "Config/UserDefaults.hpp"
#include "Tracking/CustomProductPageAttribution.hpp"
#include "Tracking/RecordingTracker.hpp"

namespace custom_product_page_attribution_tests {
namespace {

constexpr const char* kOrvek = "5b1e7c42-9a3d-4f68-b2e0-7d4c19a8f305";

TEST(CustomProductPageAttributionTest, RecognisesRedirectLinksOnTheWebDomain) {
    struct Case {
        const char* url;
        bool handled;
    };
    // The slug ignores case, so Orvek passes, while the word before it does not, so Redirects
    // fails.
    const Case cases[] = {
        {"https://www.tavlio.app/redirects/orvek", true},
        {"https://www.tavlio.app/redirects/Orvek?utm=x#frag", true},
        {"https://www.tavlio.app/redirects/zelna/extra/parts", true},
        {"https://go.www.tavlio.app/redirects/orvek", true},   // sub-domain
        {"https://shopwww.tavlio.app/redirects/orvek", true},  // plain suffix, no dot needed
        {"http://www.tavlio.app/redirects/orvek", true},       // the scheme is not looked at
        {"https://www.tavlio.app//redirects//orvek/", true},   // empty components are dropped
        {"https://www.example.com/redirects/orvek", false},
        {"https://www.tavlio.app.evil.com/redirects/orvek", false},
        {"https://www.tavlio.app/redirects", false},
        {"https://www.tavlio.app/redirects/unknown", false},
        {"https://www.tavlio.app/Redirects/orvek", false},
        {"https://www.tavlio.app/r/orvek", false},
        {"tavlio:redirects/orvek", false},
    };
    // A new store per row is needed: with a shared one the second accepted link would no longer be
    // a first touch, and its expected single event would be missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ScopedRecordingTracker tracker;
        UserDefaults store{std::filesystem::path()};
        CustomProductPageAttribution attribution(store, "www.tavlio.app");
        EXPECT_EQ(attribution.handle(QUrl(QString::fromUtf8(c.url))), c.handled);
        EXPECT_EQ(attribution.storedSlug().has_value(), c.handled);
        EXPECT_EQ(tracker->events.size(), c.handled ? 1u : 0u);
    }
}

TEST(CustomProductPageAttributionTest, OnlyTheFirstTouchIsStoredAndTracked) {
    ScopedRecordingTracker tracker;
    UserDefaults store{std::filesystem::path()};
    CustomProductPageAttribution attribution(store, "www.tavlio.app");
    EXPECT_TRUE(attribution.identifyProperties().empty());

    // The segment Orvek is stored as orvek, the form under which the tutor id is found.
    EXPECT_TRUE(attribution.handle(QUrl("https://www.tavlio.app/redirects/Orvek")));
    EXPECT_EQ(attribution.storedSlug(), "orvek");
    EXPECT_EQ(attribution.storedTutorId(), kOrvek);
    ASSERT_EQ(tracker->events.size(), 1u);
    const auto& event = tracker->events[0];
    EXPECT_EQ(event.object, Track::TrackObject::application);
    EXPECT_EQ(event.action, "custom_product_page_opened");
    EXPECT_EQ(event.properties, (TrackProperties{{"cpp_slug", JSONValue("orvek")}, {"cpp_id", JSONValue(kOrvek)}}));
    EXPECT_FALSE(event.set.has_value());
    EXPECT_FALSE(event.setOnce.has_value());

    // A known slug, so the link counts as handled, yet the stored pair stays that of orvek.
    EXPECT_TRUE(attribution.handle(QUrl("https://www.tavlio.app/redirects/zelna")));
    EXPECT_EQ(tracker->events.size(), 1u);
    EXPECT_EQ(attribution.identifyProperties(), (JSONValue::Object{{"cpp_slug", "orvek"}, {"cpp_id", kOrvek}}));
}

TEST(CustomProductPageAttributionTest, TutorIdsAreCanonicalLowerCaseUuids) {
    ASSERT_EQ(CustomProductPageAttribution::tutorIdsBySlug().size(), 2u);
    for (const auto& [slug, id] : CustomProductPageAttribution::tutorIdsBySlug()) {
        SCOPED_TRACE(slug);
        // 36 characters are 32 hexadecimal digits and four hyphens.
        EXPECT_EQ(id.size(), 36u);
        EXPECT_EQ(QString::fromStdString(id).toLower().toStdString(), id);
    }
}

TEST(CustomProductPageAttributionTest, FirstTouchLooksOnlyAtTheStoredSlug) {
    ScopedRecordingTracker tracker;
    UserDefaults store{std::filesystem::path()};
    // An id without a slug does not count as a touch: left-over-id is overwritten and the event is
    // still sent.
    store.set(UserDefaultsKey::customProductPageId, std::string("left-over-id"));
    CustomProductPageAttribution attribution(store, "www.tavlio.app");
    EXPECT_TRUE(attribution.handle(QUrl("https://www.tavlio.app/redirects/orvek")));
    EXPECT_EQ(attribution.storedSlug(), "orvek");
    EXPECT_EQ(attribution.storedTutorId(), kOrvek);
    EXPECT_EQ(tracker->events.size(), 1u);
}

}  // namespace
}  // namespace custom_product_page_attribution_tests
