#pragma once

// The signed-in user's own record: read it, change it, change the username, read the level
// journey, subscribe to notification topics and replace the profile picture.

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Users/Journey.hpp"
#include "Models/Users/User.hpp"
#include "Models/Users/UserRequests.hpp"

namespace API::User {

QCoro::Task<JourneyState> journey();
QCoro::Task<::User> fetch();
// Sends the user's changeable settings (UpdateUserPayload).
QCoro::Task<::User> update(::User user);
// A name in use fails with UsernameError::taken.
QCoro::Task<::User> updateUsername(QString username);
QCoro::Task<SetNotificationInterestResponse> setNotificationInterest(NotificationTopic topic, bool subscribed);
QCoro::Task<ProfilePictureUploadUrls> requestProfilePictureUploadUrl();
// Reports the download URL of a newly uploaded picture.
QCoro::Task<::User> updateProfilePicture(QString profilePictureUrl);

}  // namespace API::User
