/*
 * Forms a user's full name, carries tutor and course choices over from a language profile,
 * compares and hashes users by id, and builds the sample user. The profile keeps all followed
 * tutors in one list, while the user holds the active one apart from the rest.
 */
#include "Models/Users/User.hpp"

#include "Models/RecordEquality.hpp"
#include "Models/Users/LanguageProfile.hpp"

std::string User::fullName() const { return surname.empty() ? givenName : givenName + " " + surname; }

void User::applyLanguageProfile(const LanguageProfile& profile) {
    const auto& tutors = profile.followedTutorIds;
    // A list of a, b, c makes a the active tutor and leaves b, c as followed; an empty list clears
    // both. The empty check also keeps front() and begin() + 1 valid.
    activeTutorId = tutors.empty() ? std::nullopt : std::optional<std::string>(tutors.front());
    followedTutorIds =
        tutors.empty() ? std::vector<std::string>{} : std::vector<std::string>(tutors.begin() + 1, tutors.end());
    // Copied even when absent, so a profile without a course clears the user's.
    activeCourseId = profile.activeCourseId;
}

bool User::operator==(const User& other) const { return Records::textEqual(id, other.id); }

std::size_t std::hash<User>::operator()(const User& user) const noexcept { return Records::textHash(user.id); }

User User::preview() {
    static const User value = [] {
        User user;
        // The same id that the sample language profiles carry as their userId.
        user.id = "preview-user";
        user.email = "preview@tavlio.app";
        user.givenName = "Robin";
        user.nativeLanguage = Language::english();
        user.timezone = "America/New_York";
        user.desiredWeeklyStudyDays = std::vector<std::int64_t>{};
        user.desiredDailyStudyMinutes = 15;
        user.currentStreak = 2;
        user.totalStudyMinutes = 30;
        const auto categories = Category::samples();
        // Takes four categories at most, or all of them when there are fewer, so the range never
        // passes the end.
        user.desiredCategories.assign(categories.begin(),
                                      categories.begin() + std::min<std::size_t>(4, categories.size()));
        user.platform = Platform::ios;
        user.appPreferences = AppPreferences::defaults();
        user.pushTokens = PushTokens::empty();
        user.otherMethodsTried = std::vector<OtherMethod>{};
        user.otherMethodsUsing = std::vector<OtherMethod>{};
        user.isAdmin = true;
        user.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
        return user;
    }();
    return value;
}
