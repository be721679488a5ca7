/*
 * Covers several small platform types: the Bluetooth characteristics, the communication channel,
 * the last alert version, the tab and drag enums, and the course cache. Most checks concern raw
 * values, asking which strings or numbers map to a case and what happens to the rest. The version
 * test is the stateful one: it follows a value from memory to the defaults file and back, so the
 * order of its steps matters.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Codec/Codec.hpp"
#include "Config/UserDefaults.hpp"
#include "Platform/Characteristic.hpp"
#include "Platform/CommunicationChannel.hpp"
#include "Platform/CourseBootstrapCache.hpp"
#include "Platform/Device.hpp"
#include "Platform/Navigation.hpp"

namespace small_platform_records_tests {
namespace {

TEST(CharacteristicTest, CasesUUIDsAndTheirMutableCharacteristic) {
    // The comparison includes the order of the cases, not just their presence.
    EXPECT_EQ(codec::allCases<Characteristic>(), (std::vector{Characteristic::partner, Characteristic::contact}));
    EXPECT_EQ(codec::enumFromRawValue<Characteristic>("contact"), Characteristic::contact);
    EXPECT_EQ(codec::enumFromRawValue<Characteristic>("Contact"), std::nullopt);
    EXPECT_EQ(characteristicUUID(Characteristic::partner), "fb584a64-4c70-479f-a8ef-155cc3314e57");
    const MutableCharacteristic contact = mutableCharacteristic(Characteristic::contact);
    EXPECT_EQ(contact.uuid, "89b032e0-9c9f-47f3-9411-3fe6def30cec");
    EXPECT_EQ(contact.properties, 0x14);
    EXPECT_EQ(contact.permissions, 0x01);
    // A new characteristic starts without a value.
    EXPECT_EQ(contact.value, std::nullopt);
    EXPECT_EQ(mutableCharacteristic(Characteristic::partner).properties, 0x14);
}

TEST(CommunicationChannelTest, AnUnlistedChannelDecodesAsUnknown) {
    struct Case {
        const char* json;
        CommunicationChannel channel;
    };
    // Matching is case-sensitive, and strings that are not listed, the empty one included, fall
    // back to unknown.
    const std::vector<Case> cases{
        {R"("APPLE_BUSINESS_CHAT")", CommunicationChannel::APPLE_BUSINESS_CHAT},
        {R"("apple_business_chat")", CommunicationChannel::unknown},
        {R"("")", CommunicationChannel::unknown},
        {R"("unknown")", CommunicationChannel::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(codec::decode<CommunicationChannel>(c.json), c.channel);
    }
    EXPECT_EQ(codec::encode(CommunicationChannel::unknown), R"("unknown")");
    // The fallback belongs to decoding; the plain raw-value lookup reports an unlisted string as
    // nullopt.
    EXPECT_EQ(codec::enumFromRawValue<CommunicationChannel>("SMS"), std::nullopt);
    try {
        // Only strings get the fallback, so a number is still a type mismatch.
        codec::decode<CommunicationChannel>("3");
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    }
}

TEST(LastAlertVersionTest, ReadsOnceWritesThroughAndDefaultsWithoutWriting) {
    // The folder is deleted when this object goes out of scope, so it must outlive the stores that
    // use the file.
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("defaults.json").toStdString();
    UserDefaults store(file);
    LastAlertVersion version(store);
    EXPECT_EQ(version.value(), "0.0.0");
    // Reading the default must leave the store untouched, so a missing key stays distinguishable
    // from a saved "0.0.0".
    EXPECT_FALSE(store.contains("lastAlertVersion"));
    version.set("2.4.1");
    // A second store opened on the same file sees the value, which proves that set reached the
    // disk and not only memory.
    EXPECT_EQ(UserDefaults(file).string("lastAlertVersion"), "2.4.1");
    // Loaded once: a later change by someone else is not seen.
    store.set("lastAlertVersion", "9.9.9");
    EXPECT_EQ(version.value(), "2.4.1");

    // A new instance loads afresh and picks up the value that the older one ignores.
    LastAlertVersion stored(store);
    EXPECT_EQ(stored.value(), "9.9.9");
    // A stored value of the wrong type is treated like a missing one and gives the default.
    store.set("lastAlertVersion", 7);
    LastAlertVersion mistyped(store);
    EXPECT_EQ(mistyped.value(), "0.0.0");
}

TEST(AppTabTest, MovesWithinItsCasesAndNamesItsIcons) {
    struct Case {
        AppTab from;
        AppTab next;
        AppTab previous;
        const char* icon;
    };
    // Movement stops at both ends instead of wrapping: the first tab is its own previous, and the
    // last is its own next.
    const std::vector<Case> cases{
        {AppTab::memories, AppTab::invites, AppTab::memories, "person.2.crop.square.stack"},
        {AppTab::invites, AppTab::outcome, AppTab::memories, "envelope"},
        {AppTab::outcome, AppTab::outcome, AppTab::invites, "person"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(iconName(c.from));
        // The move functions change their argument in place, so each direction starts from a fresh
        // copy.
        AppTab tab = c.from;
        moveToNext(tab);
        EXPECT_EQ(tab, c.next);
        tab = c.from;
        moveToPrevious(tab);
        EXPECT_EQ(tab, c.previous);
        EXPECT_EQ(iconName(c.from), c.icon);
    }
    EXPECT_EQ(identifier(AppTab::invites), 1);
    // Raw values run from 0 to 2, so 3 and -1 lie just outside the range on either side.
    EXPECT_EQ(codec::enumFromRawValue<AppTab>(3), std::nullopt);
    EXPECT_EQ(codec::enumFromRawValue<AppTab>(-1), std::nullopt);
    EXPECT_EQ(codec::enumFromRawValue<AppTab>(2), AppTab::outcome);
}

TEST(DragStateTest, RawValues) {
    // Each state must survive the trip to its raw value and back.
    for (auto state : {DragState::inactive, DragState::vertical, DragState::horizontal})
        EXPECT_EQ(codec::enumFromRawValue<DragState>(codec::rawValue(state)), state);
    EXPECT_EQ(codec::rawValue(DragState::horizontal), "horizontal");
    EXPECT_EQ(codec::enumFromRawValue<DragState>("diagonal"), std::nullopt);
    const RelativePositioning position{.heading = 90.5, .distance = 12.25};
    EXPECT_EQ(position.heading, 90.5);
}

TEST(CourseBootstrapCacheTest, HoldsTheCourseItWasMadeWith) {
    EXPECT_EQ(CourseBootstrapCache(std::nullopt).currentCourse(), std::nullopt);
    API::Courses::CourseDetailResponse course;
    course.course.id = "course-1";
    course.currentLessonId = "lesson-3";
    const CourseBootstrapCache cache(course);
    // Ends the test if the cache is empty, since the lines below dereference the optional.
    ASSERT_TRUE(cache.currentCourse());
    EXPECT_EQ(cache.currentCourse()->course.id, "course-1");
    EXPECT_EQ(cache.currentCourse()->currentLessonId, "lesson-3");
}

}  // namespace
}  // namespace small_platform_records_tests
