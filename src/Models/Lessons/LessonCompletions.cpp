/*
 * Keeps a lesson's completion count and learner list together when a completion is recorded, and
 * derives a display order and an id from them.
 */
#include "Models/Lessons/LessonCompletions.hpp"

#include <algorithm>
#include <limits>

MiniCompletionUser MiniCompletionUser::preview() {
    static const MiniCompletionUser sample{.id = "preview-user", .name = "Hana"};
    return sample;
}

std::string LessonCompletions::id() const {
    return std::to_string(totalCompletions) + "-" + (users.empty() ? std::string("empty") : users.front().id);
}

std::vector<MiniCompletionUser> LessonCompletions::orderedUsers(
    const std::optional<std::string>& signedInUserId) const {
    std::vector<MiniCompletionUser> ordered = users;
    // With a (no picture), b (picture) and c (no picture, signed in), the order becomes b, c, a.
    std::stable_partition(ordered.begin(), ordered.end(), [&](const MiniCompletionUser& user) {
        return user.profilePictureUrl.has_value() || (signedInUserId && Records::textEqual(user.id, *signedInUserId));
    });
    return ordered;
}

void LessonCompletions::upsert(MiniCompletionUser user) {
    auto existing = std::find_if(users.begin(), users.end(),
                                 [&](const auto& held) { return Records::textEqual(held.id, user.id); });
    // Replacing an entry leaves totalCompletions as it is, so recording the same learner twice in
    // a row counts once.
    if (existing != users.end()) {
        *existing = std::move(user);
        return;
    }
    // A new first learner also changes id(): "3-u1" becomes "4-u9" when u9 is added.
    users.insert(users.begin(), std::move(user));
    // The largest count stays as it is rather than overflowing.
    if (totalCompletions < std::numeric_limits<std::int64_t>::max()) ++totalCompletions;
}

LessonCompletions LessonCompletions::empty() { return {}; }

LessonCompletions LessonCompletions::preview() {
    static const LessonCompletions sample{3, {MiniCompletionUser::preview()}};
    return sample;
}
