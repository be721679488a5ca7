/*
 * Derives lists, merged pages and a styled headline from one page of community users. The const
 * methods leave the object untouched and return new values, so a caller must keep the result of
 * appending or recordingCompletion. Users are matched by id under Unicode equivalence, and the
 * completed total is carried separately from the list.
 */
#include "Models/Users/CommunityActivity.hpp"

#include <algorithm>
#include <set>

#include "Foundation/Localization.hpp"

CommunityActivity CommunityActivity::preview() {
    static const CommunityActivity value = [] {
        // The sample list must hold at least three users, as the indexing below is unchecked.
        const auto samples = MiniUser::previewSamples();
        return CommunityActivity{{samples[0], samples[1], samples[2]}, 3, std::nullopt, false};
    }();
    return value;
}

std::vector<MiniUser> CommunityActivity::recentlyActiveUsers(Date now) const {
    std::vector<MiniUser> result;
    std::copy_if(users.begin(), users.end(), std::back_inserter(result),
                 [&](const MiniUser& user) { return user.isRecentlyActive(now); });
    return result;
}

std::vector<MiniUser> CommunityActivity::notYetCompletedUsers(Date now) const {
    std::vector<MiniUser> result;
    // An absent flag counts as not completed, since an empty optional differs from true.
    std::copy_if(users.begin(), users.end(), std::back_inserter(result),
                 [](const MiniUser& user) { return user.didCompleteTodaysAssignment != true; });
    // Recently active users move to the front; stable, so each group keeps its listed order.
    std::stable_partition(result.begin(), result.end(),
                          [&](const MiniUser& user) { return user.isRecentlyActive(now); });
    return result;
}

std::vector<MiniUser> CommunityActivity::studiedTodayUsers() const {
    std::vector<MiniUser> result;
    std::copy_if(users.begin(), users.end(), std::back_inserter(result), [](const MiniUser& user) {
        // Without a completed assignment it takes more than one second: 1 does not count, 2 does.
        const bool studied = user.didCompleteTodaysAssignment == true || user.secondsImmersedToday.value_or(0) > 1;
        return studied && user.todaysContent.has_value();
    });
    std::stable_partition(result.begin(), result.end(),
                          [](const MiniUser& user) { return user.profilePictureUrl.has_value(); });
    return result;
}

CommunityActivity CommunityActivity::appending(const std::vector<MiniUser>& page,
                                               std::optional<std::int64_t> pageNextOffset, bool pageHasMore) const {
    CommunityActivity merged{{}, totalCompletedToday, pageNextOffset, pageHasMore};
    std::set<std::string> seen;
    // Held users go first, so a user repeated in the new page keeps the held copy and position.
    for (const auto* list : {&users, &page})
        for (const MiniUser& user : *list)
            if (seen.insert(Records::composedText(user.id)).second) merged.users.push_back(user);
    return merged;
}

CommunityActivity CommunityActivity::recordingCompletion(const MiniUser& learner) const {
    // The learner leads the list, and the loop drops any older entry with the same id.
    CommunityActivity recorded{{learner}, totalCompletedToday, nextOffset, hasMore};
    bool wasListed = false;
    for (const MiniUser& user : users) {
        if (Records::textEqual(user.id, learner.id)) wasListed = true;
        else recorded.users.push_back(user);
    }
    // A learner already listed leaves the total alone; otherwise 3 becomes 4.
    if (!wasListed) ++recorded.totalCompletedToday;
    return recorded;
}

StyledText CommunityActivity::studiedTodayText(double fontSize) const {
    const std::int64_t n = totalCompletedToday;
    const std::string digits = std::to_string(n);
    const std::string text =
        Localization::format(Localization::localizedString("%lld other%@ studied today", Localization::kLocalizable),
                             {digits, n > 1 ? "s" : ""});
    StyledText styled{text, {fontSize, TextStyle::Weight::regular, "white", 0.5}, {}};
    // A translation that spells the number out leaves the whole line regular.
    if (auto at = text.find(digits); at != std::string::npos)
        styled.ranges.push_back({at, digits.size(), {fontSize, TextStyle::Weight::bold, "AccentColor", 1.0}});
    return styled;
}

FullUser FullUser::preview() {
    static const FullUser value{User::preview(), LanguageProfile::preview()};
    return value;
}
