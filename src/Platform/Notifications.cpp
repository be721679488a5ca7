/*
 * Delivers named notifications to callbacks registered in this process. A macro defines one
 * accessor per name, and all() gathers the results. post() copies the matching observers under the
 * mutex, then calls them on the posting thread in order of registration before it returns.
 */
#include "Platform/Notifications.hpp"

// The raw value is the accessor's own identifier turned into text, so renaming an accessor changes
// the string observers are matched by. The local static is built on first call, which avoids
// depending on initialisation order between files.
#define TAVLIO_NOTIFICATION_NAME(name)                     \
    const Notification::Name& Notification::Name::name() { \
        static const Name value(#name);                    \
        return value;                                      \
    }

TAVLIO_NOTIFICATION_NAME(locationDidUpdate)
TAVLIO_NOTIFICATION_NAME(locationStatusDidUpdate)
TAVLIO_NOTIFICATION_NAME(remoteConfigDidActivate)
TAVLIO_NOTIFICATION_NAME(apnsTokenUpdated)
TAVLIO_NOTIFICATION_NAME(fcmTokenUpdated)
TAVLIO_NOTIFICATION_NAME(activityKitTokenUpdated)
TAVLIO_NOTIFICATION_NAME(pushkitTokenUpdated)
TAVLIO_NOTIFICATION_NAME(motionShake)
TAVLIO_NOTIFICATION_NAME(didRegisterConversationDay)
TAVLIO_NOTIFICATION_NAME(callMinuteElapsed)
TAVLIO_NOTIFICATION_NAME(didStartShieldingApps)
TAVLIO_NOTIFICATION_NAME(didStopShieldingApps)
TAVLIO_NOTIFICATION_NAME(dmThreadsShouldRefresh)

#undef TAVLIO_NOTIFICATION_NAME

const std::vector<Notification::Name>& Notification::Name::all() {
    // Listed by hand, so a name defined above must be added here as well.
    static const std::vector<Name> names{
        locationDidUpdate(),
        locationStatusDidUpdate(),
        remoteConfigDidActivate(),
        apnsTokenUpdated(),
        fcmTokenUpdated(),
        activityKitTokenUpdated(),
        pushkitTokenUpdated(),
        motionShake(),
        didRegisterConversationDay(),
        callMinuteElapsed(),
        didStartShieldingApps(),
        didStopShieldingApps(),
        dmThreadsShouldRefresh(),
    };
    return names;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const Notification::Name& name, Observer observer,
                                                          const void* object) {
    std::lock_guard lock(mutex_);
    // Taken under the lock so that concurrent callers get different tokens.
    const Token token = ++next_;
    observers_.push_back({token, name.rawValue(), object, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    // An unknown token matches no entry and changes nothing. A post already under way may still
    // call the copy it took.
    std::erase_if(observers_, [&](const Entry& entry) { return entry.token == token; });
}

void NotificationCenter::post(const Notification::Name& name, const void* object,
                              std::optional<JSONValue::Object> userInfo) {
    std::vector<Observer> matching;
    {
        std::lock_guard lock(mutex_);
        // An observer registered with a null object hears every sender. One registered for a given
        // object hears only posts carrying that same pointer, not those with another or null.
        for (const auto& entry : observers_)
            if (entry.name == name.rawValue() && (!entry.object || entry.object == object))
                matching.push_back(entry.observer);
    }
    // Observers run outside the lock, so one may add or remove observers or post again.
    const Notification notification{name, object, std::move(userInfo)};
    // An observer removed by an earlier callback in this loop is still called, and one added waits
    // for the next post. An exception from one observer skips those after it.
    for (const auto& observer : matching) observer(notification);
}
