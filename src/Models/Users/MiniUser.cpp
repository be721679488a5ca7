/*
 * Builds learner summaries from lesson completions, works out activity and progress from their
 * optional members, and supplies the sample learners. An absent member counts as no activity or no
 * progress, not as an error. The shorter sample list is cut from the front of the full one, so the
 * order and number of the samples matter to both.
 */
#include "Models/Users/MiniUser.hpp"

#include <array>

#include "Models/Lessons/LessonCompletions.hpp"

MiniUser MiniUser::from(const MiniCompletionUser& completionUser) {
    MiniUser user;
    user.id = completionUser.id;
    user.name = completionUser.name;
    user.profilePictureUrl = completionUser.profilePictureUrl;
    user.freeResponseText = completionUser.freeResponseText;
    user.freeResponseAudioUrl = completionUser.freeResponseAudioUrl;
    return user;
}

bool MiniUser::isRecentlyActive(Date at) const {
    if (!lastActiveAt) return false;
    // Counting in floating-point seconds keeps the fraction: 899.5 seconds still passes, while
    // exactly 900 does not. A moment later than `at` gives a negative figure, which is below the
    // limit as well.
    const auto elapsed = std::chrono::duration<double>(at - *lastActiveAt).count();
    return elapsed < 900.0;
}

double MiniUser::lessonProgressFraction() const {
    // Absent and false both fail this comparison. It comes before the stage, so a learner at
    // shadowing with completedToday set gets 1.0, not 0.5.
    if (completedToday == true) return 1.0;
    if (!lessonProgressStatus) return 0.0;
    switch (*lessonProgressStatus) {
        // The three working stages sit at the middles of three equal parts of the lesson: 1/6, 3/6
        // and 5/6.
        case LessonProgressStatus::guidedInput: return 1.0 / 6.0;
        case LessonProgressStatus::shadowing: return 0.5;
        case LessonProgressStatus::speaking: return 5.0 / 6.0;
        case LessonProgressStatus::completed: return 0.0;
    }
    return 0.0;
}

std::vector<MiniUser> MiniUser::previewSamples() {
    // The lambda runs once and later calls copy its result, so the sample times stay at the first
    // call; 900 seconds on, no sample counts as recently active.
    static const std::vector<MiniUser> samples = [] {
        const Date created = now();
        auto picture = [](const char* name) {
            return URL::parse(std::string("https://images.tavlio.app/previews/") + name);
        };
        // Designated initialisers must follow the order in which MiniUser declares its members,
        // and those left out stay empty. The samples differ on purpose-relevant edges: 30 seconds
        // immersed counts as studied today yet shows 0 minutes, and completedToday without a stage
        // still gives full progress.
        std::vector<MiniUser> made{
            {.id = "preview-learner-1",
             .name = "Mina Park",
             .username = "mina",
             .profilePictureUrl = picture("mina.jpg"),
             .secondsImmersedToday = 1260,
             .didCompleteTodaysAssignment = true,
             .lastActiveAt = created,
             .todaysContent = MiniContentItem::preview(),
             .lessonProgressStatus = LessonProgressStatus::completed,
             .lastLessonActivityAt = created,
             .completedToday = true},
            {.id = "preview-learner-2",
             .name = "Jonas Weber",
             .username = "jonas",
             .secondsImmersedToday = 420,
             .didCompleteTodaysAssignment = false,
             .lastActiveAt = created,
             .todaysContent = MiniContentItem::previewEnglish(),
             .lessonProgressStatus = LessonProgressStatus::shadowing},
            {.id = "preview-learner-3",
             .name = "Aiko Tanaka",
             .username = "aiko",
             .profilePictureUrl = picture("aiko.jpg"),
             .secondsImmersedToday = 90,
             .lessonProgressStatus = LessonProgressStatus::guidedInput},
            {.id = "preview-learner-4",
             .name = "Lucas Moreau",
             .username = "lucas",
             .localImageName = "preview-avatar-4",
             .lessonProgressStatus = LessonProgressStatus::speaking},
            {.id = "preview-learner-5",
             .name = "Priya Nair",
             .username = "priya",
             .profilePictureUrl = picture("priya.jpg"),
             .secondsImmersedToday = 2400,
             .didCompleteTodaysAssignment = true,
             .todaysContent = MiniContentItem::preview(),
             .completedToday = true},
            {.id = "preview-learner-6", .name = "Sam Carter", .username = "sam", .lastActiveAt = created},
            {.id = "preview-learner-7",
             .name = "Hana Kim",
             .username = "hana",
             .secondsImmersedToday = 600,
             .didCompleteTodaysAssignment = false,
             .localImageName = "preview-avatar-7"},
            {.id = "preview-learner-8",
             .name = "Diego Ruiz",
             .username = "diego",
             .profilePictureUrl = picture("diego.jpg"),
             .freeResponseText = "I practised the greeting twice."},
            {.id = "preview-learner-9",
             .name = "Olga Ivanova",
             .username = "olga",
             .secondsImmersedToday = 30,
             .lessonProgressStatus = LessonProgressStatus::guidedInput,
             .lastLessonActivityAt = created},
        };
        return made;
    }();
    return samples;
}

std::vector<MiniUser> MiniUser::previewList() {
    // Held in one local because each call returns a new vector, and both iterators must come from
    // the same one. Taking six needs at least six samples, or the end iterator would be out of
    // range.
    const auto samples = previewSamples();
    return {samples.begin(), samples.begin() + 6};
}
