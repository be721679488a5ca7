/*
 * Assembles the sample account from the samples of its parts.
 */
#include "Models/Account/AccountData.hpp"

const AccountData& AccountData::preview() {
    // Designated initializers must follow the members' declaration order; members not named here
    // keep their defaults, so the optional ones stay absent.
    static const AccountData sample{.user = User::preview(),
                                    .languageProfile = LanguageProfile::preview(),
                                    .allCategoriesOrganized = OrganizedCategories::sample(),
                                    .allTracks = {ContentTrack::previewStartups()},
                                    .communityActivity = CommunityActivity::empty(),
                                    .tutors = {Tutor::previewEnglish()}};
    return sample;
}
