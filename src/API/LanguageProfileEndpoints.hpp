#pragma once

// The user's language profile: read it, change it, follow tutors, choose the active course,
// set the level and switch the target language. Every call answers with the profile.

#include <optional>
#include <vector>

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Users/LanguageProfile.hpp"
#include "Models/Users/LanguageProfileRequests.hpp"

namespace API::LanguageProfile {

QCoro::Task<::LanguageProfile> fetch();
// Sends the level, reasons, name, desired fluency and explanations flag (never the in-memory
// preferences).
QCoro::Task<::LanguageProfile> update(::LanguageProfile profile);
QCoro::Task<::LanguageProfile> updateFollowedTutors(std::vector<QString> tutorIds);
// No course clears the active one.
QCoro::Task<::LanguageProfile> setActiveCourse(std::optional<QString> courseId);
// The level text is sent as given.
QCoro::Task<::LanguageProfile> setLevel(QString level);
QCoro::Task<::LanguageProfile> activate(Language language);

}  // namespace API::LanguageProfile
