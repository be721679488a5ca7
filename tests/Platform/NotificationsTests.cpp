/*
 * Pins the notification names and the delivery rules of the notification center. Names are plain
 * strings compared by value, so an observer registered under a string is reached by a post through
 * the matching constant. The center tests register observers, post, and count the calls, including
 * posts made after an observer was removed. Sender filtering goes by the address given at
 * registration.
 */
#include <gtest/gtest.h>

#include "Platform/Notifications.hpp"

namespace notifications_tests {
namespace {

TEST(NotificationNameTest, EachConstantIsItsOwnNameAndStable) {
    // The order matters as well as the text, because the loop below compares by index. A renamed,
    // added or reordered constant must be changed here too.
    const std::vector<std::string> expected{
        "locationDidUpdate",
        "locationStatusDidUpdate",
        "remoteConfigDidActivate",
        "apnsTokenUpdated",
        "fcmTokenUpdated",
        "activityKitTokenUpdated",
        "pushkitTokenUpdated",
        "motionShake",
        "didRegisterConversationDay",
        "callMinuteElapsed",
        "didStartShieldingApps",
        "didStopShieldingApps",
        "dmThreadsShouldRefresh",
    };
    const auto& all = Notification::Name::all();
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(all[i].rawValue(), expected[i]);
    }
    // Comparing addresses shows that repeated calls return the same object, not equal copies.
    EXPECT_EQ(&Notification::Name::remoteConfigDidActivate(), &Notification::Name::remoteConfigDidActivate());
    EXPECT_EQ(Notification::Name::motionShake(), Notification::Name("motionShake"));
    EXPECT_FALSE(Notification::Name::motionShake() == Notification::Name("MotionShake"));
}

TEST(NotificationCenterTest, AnObserverOfThePlainStringMeetsThePostThroughTheConstant) {
    NotificationCenter center;
    std::vector<Notification> seen;
    auto token = center.addObserver(Notification::Name("remoteConfigDidActivate"),
                                    [&](const Notification& n) { seen.push_back(n); });
    int other = 0;
    // This observer listens to a different name and must stay at zero, which shows that posts are
    // filtered by name.
    center.addObserver(Notification::Name::fcmTokenUpdated(), [&](const Notification&) { ++other; });

    center.post(Notification::Name::remoteConfigDidActivate());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, Notification::Name::remoteConfigDidActivate());
    // A post with only a name carries neither sender nor user info.
    EXPECT_EQ(seen[0].object, nullptr);
    EXPECT_FALSE(seen[0].userInfo.has_value());
    EXPECT_EQ(other, 0);

    center.removeObserver(token);
    center.post(Notification::Name::remoteConfigDidActivate());
    EXPECT_EQ(seen.size(), 1u);
}

TEST(NotificationCenterTest, AnObserverOfOneSenderIgnoresOthersAndMayRemoveItselfWhileCalled) {
    NotificationCenter center;
    int sender = 0, stranger = 0;
    int calls = 0;
    // The token is declared before registration because the callback captures it by reference. It
    // reads the value at call time, after the assignment below has finished.
    NotificationCenter::Token token = 0;
    token = center.addObserver(
        Notification::Name::motionShake(),
        [&](const Notification&) {
            ++calls;
            center.removeObserver(token);
        },
        &sender);
    // The sender is matched by address: both ints hold 0, yet only a post from the registered one
    // counts.
    center.post(Notification::Name::motionShake(), &stranger);
    EXPECT_EQ(calls, 0);
    center.post(Notification::Name::motionShake(), &sender, JSONValue::Object{{"k", 1}});
    // The callback removed itself during the previous post, so the count stays at 1.
    center.post(Notification::Name::motionShake(), &sender);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace notifications_tests
