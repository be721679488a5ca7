#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Codec/URLCoding.hpp"
#include "Foundation/Date.hpp"
#include "Models/Content/MiniContentItem.hpp"
#include "Models/RecordEquality.hpp"

struct MiniCompletionUser;

// The stage a learner has reached in today's lesson. Its own enumeration: the other section
// names of a lesson are not stages.
enum class LessonProgressStatus : std::uint8_t { guidedInput, shadowing, speaking, completed };

template <>
struct codec::EnumStrings<LessonProgressStatus> {
    static constexpr auto table = codec::stringTable<LessonProgressStatus>({
        {LessonProgressStatus::guidedInput, "guided_input"},
        {LessonProgressStatus::shadowing, "shadowing"},
        {LessonProgressStatus::speaking, "speaking"},
        {LessonProgressStatus::completed, "completed"},
    });
};

// The short summary of another learner in community lists: who, how far today, what was
// studied and what was answered. Identified by id; equal when every member is.
struct MiniUser {
    std::string id;
    std::string name;
    std::optional<std::string> username;
    std::optional<URL> profilePictureUrl;
    std::optional<std::int64_t> secondsImmersedToday;
    std::optional<bool> didCompleteTodaysAssignment;
    std::optional<Date> lastActiveAt;
    std::optional<MiniContentItem> todaysContent;  // compared by the item's id
    std::optional<std::string> localImageName;     // set only by the design-time samples
    std::optional<LessonProgressStatus> lessonProgressStatus;
    std::optional<Date> lastLessonActivityAt;
    std::optional<bool> completedToday;
    std::optional<std::string> freeResponseText;
    std::optional<URL> freeResponseAudioUrl;
    std::optional<std::string> rowId;

    // The summary of a learner in a lesson's completions: who, and the written and recorded
    // answers; nothing else is known of them.
    static MiniUser from(const MiniCompletionUser& completionUser);

    static Date now() {
        return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    }

    // Last active less than 900 seconds before now (a time in the future counts).
    bool isRecentlyActive(Date at = now()) const;
    std::string displayHandle() const { return username ? *username : name; }
    std::optional<Date> latestActivityAt() const { return lastLessonActivityAt ? lastLessonActivityAt : lastActiveAt; }
    std::string rowIdentifier() const { return rowId ? *rowId : id; }
    // 1 when completed today; otherwise by stage: guided input 1/6, shadowing 1/2, speaking 5/6,
    // and 0 without a stage or at `completed` (only completedToday makes the fraction full).
    double lessonProgressFraction() const;
    bool hasStudiedToday() const { return didCompleteTodaysAssignment == true || secondsImmersedToday.value_or(0) > 0; }
    std::int64_t minutesImmersedToday() const { return secondsImmersedToday.value_or(0) / 60; }

    // Nine sample learners for design-time previews, each made once, and the six the sample
    // lists show.
    static std::vector<MiniUser> previewSamples();
    static std::vector<MiniUser> previewList();
};
BOOST_DESCRIBE_STRUCT(MiniUser, (),
                      (id, name, username, profilePictureUrl, secondsImmersedToday, didCompleteTodaysAssignment,
                       lastActiveAt, todaysContent, localImageName, lessonProgressStatus, lastLessonActivityAt,
                       completedToday, freeResponseText, freeResponseAudioUrl, rowId))
TAVLIO_EQUATABLE(MiniUser)
