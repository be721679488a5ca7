/*
 * Maps the operations on the signed-in user to HTTP requests, none of which names a user id. The
 * changes that answer with a whole user go through patchUser and differ in path and payload; the
 * notification topic and the upload request have answer records of their own, so they call the
 * client directly.
 */
#include "API/UserEndpoints.hpp"

#include "API/APIClient.hpp"

namespace {

// Every change of the user answers with the changed user.
QCoro::Task<User> patchUser(APIClient::Path path, APIClient::Body body) {
    return APIClient::fetch<User>({.method = HTTPMethod::PATCH, .path = std::move(path), .body = std::move(body)});
}

}  // namespace

QCoro::Task<JourneyState> API::User::journey() { return APIClient::fetch<JourneyState>({.path = "/users/journey"}); }

// Inside API::User the bare name means the namespace, so the record is written ::User.
QCoro::Task<User> API::User::fetch() { return APIClient::fetch<::User>({.path = "/users"}); }

QCoro::Task<User> API::User::update(::User user) {
    return patchUser("/users", APIClient::body(UpdateUserPayload::from(user)));
}

QCoro::Task<User> API::User::updateUsername(QString username) {
    return patchUser("/users/username", APIClient::body(UpdateUsernamePayload{username.toStdString()}));
}

QCoro::Task<API::User::SetNotificationInterestResponse> API::User::setNotificationInterest(NotificationTopic topic,
                                                                                           bool subscribed) {
    // The topic travels as its raw text, copied into a string the payload can own.
    return APIClient::fetch<SetNotificationInterestResponse>(
        {.method = HTTPMethod::PATCH,
         .path = "/users/notification-interests",
         .body = APIClient::body(SetNotificationInterestBody{std::string(codec::rawValue(topic)), subscribed})});
}

QCoro::Task<ProfilePictureUploadUrls> API::User::requestProfilePictureUploadUrl() {
    // A POST without a body: it only obtains the URLs. The picture changes for the user once
    // updateProfilePicture reports the uploaded file.
    return APIClient::fetch<ProfilePictureUploadUrls>(
        {.method = HTTPMethod::POST, .path = "/users/profile-picture/request-upload-url"});
}

QCoro::Task<User> API::User::updateProfilePicture(QString profilePictureUrl) {
    return patchUser("/users/profile-picture",
                     APIClient::body(UpdateProfilePicturePayload{profilePictureUrl.toStdString()}));
}
