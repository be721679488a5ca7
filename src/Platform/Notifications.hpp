#pragma once

// In-process notifications: a fixed set of names shared with the phone client, and the
// process's default notification centre that posts them to observers. Names never leave the
// process; a name is its string, so a poster and an observer meet whichever constant they used.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/JSONValue.hpp"

struct Notification {
    class Name {
    public:
        explicit Name(std::string rawValue) : rawValue_(std::move(rawValue)) {}
        const std::string& rawValue() const { return rawValue_; }
        friend bool operator==(const Name&, const Name&) = default;

        static const Name& locationDidUpdate();
        static const Name& locationStatusDidUpdate();
        static const Name& remoteConfigDidActivate();
        static const Name& apnsTokenUpdated();
        static const Name& fcmTokenUpdated();
        static const Name& activityKitTokenUpdated();
        static const Name& pushkitTokenUpdated();
        static const Name& motionShake();
        static const Name& didRegisterConversationDay();
        static const Name& callMinuteElapsed();
        static const Name& didStartShieldingApps();
        static const Name& didStopShieldingApps();
        static const Name& dmThreadsShouldRefresh();

        // Every constant, in declaration order.
        static const std::vector<Name>& all();

    private:
        std::string rawValue_;
    };

    Name name;
    const void* object = nullptr;
    std::optional<JSONValue::Object> userInfo;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // Observes name; with an object, only posts from that sender.
    Token addObserver(const Notification::Name& name, Observer observer, const void* object = nullptr);
    void removeObserver(Token token);

    // Calls every matching observer synchronously on the posting thread, in registration order.
    void post(const Notification::Name& name, const void* object = nullptr,
              std::optional<JSONValue::Object> userInfo = std::nullopt);

private:
    struct Entry {
        Token token;
        std::string name;
        const void* object;
        Observer observer;
    };
    std::mutex mutex_;
    std::vector<Entry> observers_;
    Token next_ = 0;
};
