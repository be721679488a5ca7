/*
 * Turns each operation on the learner's language profile into one HTTP request and hands back the
 * client's task for the answer. The changes wrap their argument in a small payload record and go
 * through patchProfile, so they differ only in the body they send; activate posts to a path of its
 * own. No profile is kept here between calls, so a caller takes the new state from the answer.
 */
#include "API/LanguageProfileEndpoints.hpp"

#include "API/APIClient.hpp"
#include "API/RequestValues.hpp"

namespace {

// Every change but the activation patches the one profile resource.
QCoro::Task<LanguageProfile> patchProfile(APIClient::Body body) {
    return APIClient::fetch<LanguageProfile>(
        {.method = HTTPMethod::PATCH, .path = "/language-profiles", .body = std::move(body)});
}

}  // namespace

QCoro::Task<LanguageProfile> API::LanguageProfile::fetch() {
    // The leading :: is needed: inside this function the bare name finds the namespace
    // API::LanguageProfile, not the record.
    return APIClient::fetch<::LanguageProfile>({.path = "/language-profiles"});
}

QCoro::Task<LanguageProfile> API::LanguageProfile::update(::LanguageProfile profile) {
    return patchProfile(APIClient::body(UpdateLanguageProfilePayload::from(profile)));
}

QCoro::Task<LanguageProfile> API::LanguageProfile::updateFollowedTutors(std::vector<QString> tutorIds) {
    return patchProfile(APIClient::body(FavoritesPayload{stdStrings(tutorIds)}));
}

QCoro::Task<LanguageProfile> API::LanguageProfile::setActiveCourse(std::optional<QString> courseId) {
    return patchProfile(APIClient::body(ActiveCoursePayload{stdString(courseId)}));
}

QCoro::Task<LanguageProfile> API::LanguageProfile::setLevel(QString level) {
    return patchProfile(APIClient::body(LevelPayload{level.toStdString()}));
}

QCoro::Task<LanguageProfile> API::LanguageProfile::activate(Language language) {
    return APIClient::fetch<::LanguageProfile>({.method = HTTPMethod::POST,
                                                .path = "/language-profiles/activate",
                                                .body = APIClient::body(ActivateLanguagePayload{std::move(language)})});
}
