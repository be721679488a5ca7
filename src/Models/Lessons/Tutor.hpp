#pragma once

// A tutor's profile as the service sends it: identity and programme texts, picture and intro
// video addresses, social handles, the languages the tutor speaks and teaches, descriptive
// texts, courses and layout switches. Addresses are kept as the text received; the helpers
// below turn them into URLs. Identified by id; equal by every member.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/URL.hpp"
#include "Models/Lessons/Course.hpp"
#include "Models/Lessons/PlaybackSource.hpp"
#include "Models/Lessons/TutorProfile.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/Language.hpp"
#include "Models/Users/MiniUser.hpp"

struct Tutor {
    // The style of a tutor's home screen; not part of the wire form.
    enum class HomeStyle : std::uint8_t { lesson, feed };
    BOOST_DESCRIBE_NESTED_ENUM(HomeStyle, lesson, feed)

    std::string id;
    std::string slug;
    std::string name;
    std::optional<std::string> baseName;
    std::string title;
    std::string shortDescription;
    std::optional<std::string> city;
    std::optional<std::string> birthday;
    std::optional<std::string> gender;
    std::optional<TutorSocialHandles> socialHandles;
    std::optional<std::string> link;  // as the tutor typed it, with or without a scheme
    std::optional<std::string> profilePictureUrl;
    std::optional<std::string> largeProfilePictureUrl;
    std::optional<std::string> introVideoUrl;
    std::optional<std::string> introVideoMuxPlaybackId;
    std::optional<std::map<std::string, std::string>> introVideoUrlsByLocale;
    std::optional<TutorFeaturedSong> introVideoFeaturedSong;
    std::optional<std::string> screenshotIntroUrl;
    std::optional<std::string> screenshotLearnUrl;
    std::optional<std::string> screenshotListenUrl;
    std::optional<std::string> screenshotShadowUrl;
    std::optional<std::string> screenshotWeekUrl;
    std::optional<std::string> webBgPictureUrl;
    std::optional<std::string> chatBackgroundUrl;
    std::optional<std::vector<std::string>> personalPhotoUrls;
    std::vector<TutorLanguageProficiency> languages;
    Language teachingLanguage;
    std::optional<TutorMetadata> metadata;
    std::optional<Date> createdAt;
    std::optional<std::vector<Course>> courses;
    std::optional<std::string> mentorshipUrl;
    std::optional<std::string> titleWordmarkUrl;
    std::optional<TutorLayout> layout;

    // The picture, large picture and wordmark addresses as URLs; nothing when the text is
    // absent, empty or does not parse.
    std::optional<URL> profilePictureURL() const;
    std::optional<URL> largeProfilePictureURL() const;
    std::optional<URL> titleWordmarkURL() const;
    // The tutor's link as a web address: kept when it starts with http:// or https:// (any
    // case), otherwise "https://" is put in front.
    std::optional<URL> linkURL() const;
    // The link as people read it: without its scheme and without a leading "www.".
    std::optional<std::string> linkDisplayText() const;
    // The first user-perceived character of the name; "" for an empty name.
    std::string initial() const;
    // "Tutor " and the name, localised.
    std::string tutorLabel() const;
    bool hasCourses() const { return courses && !courses->empty(); }
    // Every tutor's home is the feed; the layout's variant is not consulted.
    HomeStyle homeStyle() const { return HomeStyle::feed; }
    std::optional<PlaybackSource> introVideoSource() const;
    // The tutor as a learner summary: id, name and picture, nothing else.
    MiniUser miniUser() const;

    // Sample tutors for design-time previews, built once.
    static Tutor previewEnglish();
    static Tutor previewKorean();
};
BOOST_DESCRIBE_STRUCT(Tutor, (),
                      (id, slug, name, baseName, title, shortDescription, city, birthday, gender, socialHandles, link,
                       profilePictureUrl, largeProfilePictureUrl, introVideoUrl, introVideoMuxPlaybackId,
                       introVideoUrlsByLocale, introVideoFeaturedSong, screenshotIntroUrl, screenshotLearnUrl,
                       screenshotListenUrl, screenshotShadowUrl, screenshotWeekUrl, webBgPictureUrl, chatBackgroundUrl,
                       personalPhotoUrls, languages, teachingLanguage, metadata, createdAt, courses, mentorshipUrl,
                       titleWordmarkUrl, layout))
TAVLIO_EQUATABLE(Tutor)
