#pragma once

// Small pieces of lesson-player state kept on the device so that they survive restarts: a
// progress marker per lesson and section, the section last touched, the furthest speaking drill,
// the intro videos seen, and the split hub's podcast mode and last viewed part.
//
// Each key of the store holds one collection, read whole and written whole. A stored value of
// the wrong shape (or holding one entry of the wrong type) reads as empty and is replaced by the
// next change. An operation that finds nothing to change writes nothing. Sections are stored by
// their wire values ("guided_input"); lesson and part ids are kept exactly as given. The store
// argument is the application's standard store unless a caller passes another.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Config/UserDefaults.hpp"
#include "Models/Lessons/LessonSectionType.hpp"

// Under "lessonSegmentProgress": lesson id to section to marker; under "lessonLastTouchedSection":
// lesson id to section; under "lessonSpeakingMaxDrillIndex": lesson id to drill index.
namespace LessonSegmentProgressTracker {

// The marker is the caller's text, stored and compared unchanged and never interpreted.
std::optional<std::string> progress(LessonSectionType section, std::string_view lessonId,
                                    UserDefaults& defaults = UserDefaults::standard());
void setProgress(std::string_view marker, LessonSectionType section, std::string_view lessonId,
                 UserDefaults& defaults = UserDefaults::standard());
// Removes the section's marker, and the lesson's entry with its last marker.
void clearProgress(LessonSectionType section, std::string_view lessonId,
                   UserDefaults& defaults = UserDefaults::standard());
// Removes every marker of the lesson, then its last touched section.
void clearLesson(std::string_view lessonId, UserDefaults& defaults = UserDefaults::standard());
// Whether the lesson holds at least one marker.
bool hasProgress(std::string_view lessonId, UserDefaults& defaults = UserDefaults::standard());

// The stored section read strictly: a text that is not one of the six wire values gives nothing.
std::optional<LessonSectionType> lastTouchedSection(std::string_view lessonId,
                                                    UserDefaults& defaults = UserDefaults::standard());
void setLastTouchedSection(LessonSectionType section, std::string_view lessonId,
                           UserDefaults& defaults = UserDefaults::standard());
void clearLastTouchedSection(std::string_view lessonId, UserDefaults& defaults = UserDefaults::standard());

std::optional<std::int64_t> speakingMaxDrillIndex(std::string_view lessonId,
                                                  UserDefaults& defaults = UserDefaults::standard());
// Keeps the larger of the stored index (0 when none) and the given one, so the index never
// goes down and an index of 0 or below for a new lesson stores nothing.
void recordSpeakingDrillIndex(std::int64_t drillIndex, std::string_view lessonId,
                              UserDefaults& defaults = UserDefaults::standard());

}  // namespace LessonSegmentProgressTracker

// Under "lessonSeenIntroVideos": lesson id to the sections whose intro was seen, in the order
// first seen; under "welcomeTutorialSeenSections": one list for the welcome tutorial, whatever
// lesson is open.
namespace LessonIntroVideoSeenTracker {

bool hasSeenIntro(LessonSectionType section, std::string_view lessonId,
                  UserDefaults& defaults = UserDefaults::standard());
void markIntroSeen(LessonSectionType section, std::string_view lessonId,
                   UserDefaults& defaults = UserDefaults::standard());
bool hasSeenWelcomeIntro(LessonSectionType section, UserDefaults& defaults = UserDefaults::standard());
void markWelcomeIntroSeen(LessonSectionType section, UserDefaults& defaults = UserDefaults::standard());

}  // namespace LessonIntroVideoSeenTracker

// Under "splitHubPodcastModeLessonIds": the lessons whose hub is in podcast mode; under
// "splitHubLastViewedPartIds": lesson id to the part last viewed.
namespace SplitHubStateTracker {

bool isPodcastMode(std::string_view lessonId, UserDefaults& defaults = UserDefaults::standard());
// Adds the lesson at the end, or removes every copy of it.
void setPodcastMode(bool enabled, std::string_view lessonId, UserDefaults& defaults = UserDefaults::standard());
std::optional<std::string> lastViewedPartId(std::string_view lessonId,
                                            UserDefaults& defaults = UserDefaults::standard());
void setLastViewedPartId(std::string_view partId, std::string_view lessonId,
                         UserDefaults& defaults = UserDefaults::standard());

}  // namespace SplitHubStateTracker
