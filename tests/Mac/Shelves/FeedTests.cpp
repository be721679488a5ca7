/*
 * Checks the lesson feed's rules by building small responses from terse lesson specs, applying
 * them to a feed and comparing what it reports, mostly as lists of ids. Most tests are tables:
 * each row names a situation and its expected result, and SCOPED_TRACE or a message puts that row
 * into a failure. The path is the same in nearly all of them: specs become lessons, lessons become
 * a response, the test adjusts filters, orderings or shelves, and the feed takes it in through
 * apply. Tests of local changes then alter the feed directly and read it again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Mac/Shelves/Feed.hpp"

using API::Lessons::FeedFilterDefinition;
using API::Lessons::FeedShelves;
using API::Lessons::LessonsFeedResponse;

// The feed's rules as plain values: no event loop, no defaults, no service.
namespace feed_tests {
namespace {

// The tables fill this by position, so a new field belongs at the end; one put in the middle would
// shift the values in rows below. A row such as {"p2", true, "g", {}, false, 2} is a completed
// part of group g, with no embedded tutor, not a draft, at index 2.
struct L {
    std::string id;
    bool completed = false;
    std::optional<std::string> group;
    std::optional<std::string> tutor;  // an embedded tutor with this id
    bool draft = false;
    std::optional<std::int64_t> groupIndex;
};

// Starts from the preview lesson and overwrites or clears what the rules look at, so that sample
// data does not decide a result.
TutorLesson lessonOf(const L& spec) {
    TutorLesson lesson = TutorLesson::preview();
    lesson.id = spec.id;
    lesson.isCompleted = spec.completed;
    lesson.videoGroupId = spec.group;
    lesson.isDraft = spec.draft;
    lesson.groupIndex = spec.groupIndex;
    // The tutor's id is set even when no tutor is embedded: lesson "e" gets "tutor-of-e" and an
    // empty tutor. That lets tests tell a lesson that merely names a tutor from one that carries
    // the tutor itself.
    lesson.tutorId = spec.tutor.value_or("tutor-of-" + spec.id);
    lesson.tutor.reset();
    if (spec.tutor) {
        Tutor tutor;
        tutor.id = *spec.tutor;
        tutor.name = *spec.tutor;
        lesson.tutor = tutor;
    }
    lesson.completions.reset();
    lesson.content.thumbnailUrlRaw = "https://images.example/" + spec.id + ".jpg";
    return lesson;
}

// Filters, orderings, configuration and last worked lesson keep their defaults here; a test that
// needs them sets them on the result before applying it. Leaving shelves out means a response
// without a layout, which differs from one with empty shelves.
LessonsFeedResponse responseOf(std::vector<L> specs, std::optional<FeedShelves> shelves = std::nullopt) {
    LessonsFeedResponse response;
    for (const L& spec : specs) response.lessons.push_back(lessonOf(spec));
    response.shelves = std::move(shelves);
    return response;
}

// Selections go in before the response because apply is what checks them against the response's
// filters. Set the other way round, a selection that names no option would not have been pruned by
// that apply.
Feed feedOf(LessonsFeedResponse response, std::map<std::string, std::string> selections = {}) {
    Feed feed;
    feed.setSelections(std::move(selections));
    feed.apply(std::move(response));
    return feed;
}

// Ids, a completed lesson marked "*": which of two lessons of one id shows.
std::vector<std::string> idsOf(const std::vector<LessonRef>& lessons) {
    std::vector<std::string> out;
    for (const LessonRef& lesson : lessons) out.push_back(lesson->id + (lesson->isCompleted ? "*" : ""));
    return out;
}

const FeedFilterDefinition kLevel{"level", "Level", "all", {{"all", "All"}, {"beginner", "Beginner"}}};
const FeedFilterDefinition kType{"type", "Type", "all", {{"daily", "Daily"}}};  // its default is no option

// The key joins each filter's id and value in filter order, as in "level=all&type=all", and looks
// up an ordering of ids. A selection without its own ordering falls back to the one under the
// defaults' key, and with neither the response's own order stands. With "expert" chosen, which is
// no option, the key is "level=all" and the result is c, even though an ordering exists under
// "level=expert".
TEST(FeedRules, SelectionKeysAndTheOrderingTheyPick) {
    struct Case {
        const char* name;
        std::vector<FeedFilterDefinition> filters;
        std::map<std::string, std::string> selections;
        std::map<std::string, std::vector<std::string>> orderings;
        std::string key;
        std::string defaultKey;
        std::vector<std::string> ordered;
    };
    const std::vector<Case> cases = {
        {"no filters: the empty key, the server's order with drafts and the later of one id", {}, {}, {}, "", "",
         {"a*", "b", "a*", "c"}},
        {"no filters, an ordering under the empty key", {}, {}, {{"", {"c", "a"}}}, "", "", {"c", "a*"}},
        {"the selection's own ordering", {kLevel}, {{"level", "beginner"}},
         {{"level=beginner", {"c", "b"}}, {"level=all", {"a"}}}, "level=beginner", "level=all", {"c", "b"}},
        {"the defaults' ordering when the selection has none, missing ids skipped", {kLevel}, {{"level", "beginner"}},
         {{"level=all", {"b", "missing", "b"}}}, "level=beginner", "level=all", {"b", "b"}},
        {"a selection that is no option stands at the default", {kLevel}, {{"level", "expert"}},
         {{"level=all", {"c"}}, {"level=expert", {"a"}}}, "level=all", "level=all", {"c"}},
        {"a default that is no option still names the key; a selection of another filter is ignored",
         {kLevel, kType}, {{"gone", "x"}}, {{"level=all&type=all", {"b"}}}, "level=all&type=all",
         "level=all&type=all", {"b"}},
        {"values are not escaped", {FeedFilterDefinition{"q", "Q", "a&b=c", {{"x=y", "X"}}}}, {{"q", "x=y"}}, {},
         "q=x=y", "q=a&b=c", {"a*", "b", "a*", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lesson "a" comes twice, open and then completed, and b is a draft. Ids resolve through
        // an index where the later copy wins, so both places show "a*" when no ordering applies:
        // a*, b, a*, c.
        LessonsFeedResponse response = responseOf({{"a"}, {"b", false, {}, {}, true}, {"a", true}, {"c"}});
        response.filters = c.filters;
        response.orderings = c.orderings;
        const Feed feed = feedOf(response, c.selections);
        EXPECT_EQ(feed.selectionKey(), c.key);
        EXPECT_EQ(feed.defaultSelectionKey(), c.defaultKey);
        EXPECT_EQ(idsOf(feed.orderedLessons()), c.ordered);
        // Without shelves the new lessons are the ordered lessons, so the same expectation serves
        // for both.
        EXPECT_EQ(idsOf(feed.newLessons()), c.ordered) << "New Releases without a layout";
    }
}

// The return value says whether anything was dropped. Selecting "all" for the type filter is
// dropped although it equals that filter's default, because only the listed options count. In the
// last row level=zzz goes and gone=x stays: a selection is judged only against a filter the
// response holds.
TEST(FeedRules, ApplyingPrunesSelectionsThatNameNoOptionAndSaysSo) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> selections;
        bool pruned;
        std::map<std::string, std::string> kept;
    };
    const std::vector<Case> cases = {
        {"none", {}, false, {}},
        {"an option", {{"level", "beginner"}}, false, {{"level", "beginner"}}},
        {"the default, which is no option", {{"type", "all"}}, true, {}},
        {"a filter the feed lacks stays", {{"gone", "x"}, {"level", "zzz"}}, true, {{"gone", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feed feed;
        feed.setSelections(c.selections);
        LessonsFeedResponse response = responseOf({{"a"}});
        response.filters = {kLevel, kType};
        EXPECT_EQ(feed.apply(response), c.pruned);
        EXPECT_EQ(feed.selections(), c.kept);
    }
}

// The filter's tutors are the options that an embedded tutor in the feed backs up. Of the options
// all, t1 and t2 only t1 remains; t3 teaches lesson b but is no option, so it is not listed
// either.
TEST(FeedRules, TheTutorFilter) {
    LessonsFeedResponse response = responseOf({{"a", false, {}, "t1"}, {"b", false, {}, "t3"}, {"c"}});
    response.filters = {FeedFilterDefinition{"tutor", "Tutor", "all", {{"all", "All"}, {"t1", "One"}, {"t2", "Two"}}}};
    const Feed all = feedOf(response);
    ASSERT_NE(all.tutorFilter(), nullptr);
    // The default "all" names no tutor, so nothing counts as selected.
    EXPECT_FALSE(all.selectedTutorId());
    ASSERT_EQ(all.filterTutors().size(), 1u) << "t2 teaches no lesson of the feed";
    EXPECT_EQ(all.filterTutors()[0].id, "t1");
    EXPECT_EQ(feedOf(response, {{"tutor", "t1"}}).selectedTutorId(), std::optional<std::string>("t1"));
    Tutor extra;
    extra.id = "t2";
    std::vector<std::string> resolved;
    // The result follows the order of the ids asked for. t2 is found only among the extra tutors,
    // t3 and t1 in the feed's lessons, and t9 in neither, so it is skipped without leaving a gap.
    for (const Tutor& tutor : all.resolveTutors({"t2", "t3", "t9", "t1"}, {extra})) resolved.push_back(tutor.id);
    EXPECT_EQ(resolved, (std::vector<std::string>{"t2", "t3", "t1"}));
    EXPECT_EQ(feedOf(responseOf({{"a"}})).tutorFilter(), nullptr);
    EXPECT_FALSE(feedOf(responseOf({{"a"}})).selectedTutorId());
}

// New means published and not in the seen set. An absent set marks a first run and yields nothing,
// while an empty set yields every published id; merging the two states would flag a whole feed as
// new at first start.
TEST(FeedRules, NewIdsAreThePublishedOnesTheSeenSetLacks) {
    struct Case {
        const char* name;
        std::vector<std::string> published;
        std::optional<std::set<std::string>> seen;
        std::set<std::string> fresh;
    };
    const std::vector<Case> cases = {
        {"the first run: nothing is new", {"a", "b"}, std::nullopt, {}},
        {"all seen", {"a", "b"}, std::set<std::string>{"a", "b", "z"}, {}},
        {"one arrived", {"a", "b", "c"}, std::set<std::string>{"a", "b"}, {"c"}},
        {"an empty seen set is a set", {"a"}, std::set<std::string>{}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Feed::newIds(c.published, c.seen), c.fresh);
    }
    const Feed feed = feedOf(responseOf({{"d", false, {}, {}, true}, {"a"}, {"b"}}));
    EXPECT_EQ(feed.publishedIds(), (std::vector<std::string>{"a", "b"})) << "drafts are never new";

    // markSeen returns true only when it changes something, so the second call for "a" is false.
    // The new set itself is left alone: unseen is new minus seen, here {a, b} minus {a}.
    Feed marked = feed;
    marked.setNewLessonIds({"a", "b"});
    EXPECT_TRUE(marked.markSeen("a"));
    EXPECT_FALSE(marked.markSeen("a"));
    EXPECT_EQ(marked.unseenLessonIds(), (std::set<std::string>{"b"}));
    EXPECT_EQ(marked.newLessonIds(), (std::set<std::string>{"a", "b"})) << "seen, still new";
}

// The shelves are given by position: hero, new, recent, tutor rows, then hero tags. Ids the feed
// lacks are skipped and repeats are kept, so a, gone, b, a becomes a, b, a. A tag must match in
// exact case: "Recommended" gives no tag, as does an id without an entry.
TEST(FeedRules, ShelvesResolveTheirIdsAndTagsMatchExactly) {
    const Feed feed = feedOf(responseOf({{"a", false, {}, "t1"}, {"b"}, {"c", false, {}, "t2"}},
                                        FeedShelves{{"a", "gone", "b", "a"}, {"c", "b", "a"}, {"gone", "c"}, {"b"},
                                                    std::map<std::string, std::string>{
                                                        {"a", "new"}, {"b", "Recommended"}, {"c", "review"}}}));
    EXPECT_EQ(idsOf(feed.heroLessons()), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(idsOf(feed.recentLessons()), (std::vector<std::string>{"c"}));
    EXPECT_EQ(idsOf(feed.newLessons()), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(idsOf(feed.newLessons(std::string("t1"))), (std::vector<std::string>{"a"}));
    EXPECT_EQ(feed.tutorRowIds(), (std::vector<std::string>{"b"}));
    struct Tag {
        const char* id;
        std::optional<HeroTag> tag;
    };
    for (const Tag& t : std::vector<Tag>{{"a", HeroTag::new_}, {"b", std::nullopt}, {"c", HeroTag::review}, {"z", std::nullopt}})
        EXPECT_EQ(feed.heroTag(t.id), t.tag) << t.id;

    // Without shelves the hero, recent and tutor rows are empty rather than guessed from the
    // lessons. The new lessons still fall back to the whole ordered list, even when asked for
    // tutor t9, who teaches none of them.
    const Feed bare = feedOf(responseOf({{"a", false, {}, "t1"}, {"b"}}));
    EXPECT_TRUE(bare.heroLessons().empty());
    EXPECT_TRUE(bare.recentLessons().empty());
    EXPECT_TRUE(bare.tutorRowIds().empty());
    EXPECT_FALSE(bare.heroTag("a"));
    EXPECT_EQ(idsOf(bare.newLessons(std::string("t9"))), (std::vector<std::string>{"a", "b"}));
}

// Neighbours that share a group fold into one row, shown by the first part not yet completed, or
// by the first part when all are done. With p1 done and p2 open the row shows p2. An unrelated
// lesson between two parts splits the stack, so p1, x, p2 stays three rows.
TEST(FeedRules, NewReleasesListOnePrimaryLessonPerDisplayItem) {
    struct Case {
        const char* name;
        std::vector<L> lessons;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"singles", {{"a"}, {"b"}}, {"a", "b"}},
        {"a stack's first open part", {{"p1", true, "g"}, {"p2", false, "g"}, {"x"}}, {"p2", "x"}},
        {"a stack done: its first", {{"p1", true, "g"}, {"p2", true, "g"}}, {"p1*"}},
        {"parts apart are rows apart", {{"p1", false, "g"}, {"x"}, {"p2", false, "g"}}, {"p1", "x", "p2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> fresh;
        // The ids go onto the new shelf in list order, so adjacency there is the adjacency of the
        // specs.
        for (const L& lesson : c.lessons) fresh.push_back(lesson.id);
        const Feed feed = feedOf(responseOf(c.lessons, FeedShelves{{}, fresh, {}, {}, std::nullopt}));
        EXPECT_EQ(idsOf(feed.newDisplayLessons()), c.rows);
    }
}

// What counts is the lessons' ids, number and completion, the shelves, the orderings and the
// difficulty selector. Filters, the last worked lesson, the configuration and a lesson's title do
// not, so a response that differs only in those is reported as the same.
TEST(FeedRules, AResponseShowsTheSameUnlessWhatTheShelvesShowDiffers) {
    // Shelves are present here because two of the changes below write through them. Their hero
    // tags are absent, and even going from absent to an empty map counts as a difference.
    LessonsFeedResponse first = responseOf({{"a"}, {"b"}}, FeedShelves{{"a"}, {"b"}, {}, {}, std::nullopt});
    first.filters = {kLevel};
    first.lastWorkedLessonId = "a";
    const Feed feed = feedOf(first);
    struct Case {
        const char* name;
        std::function<void(LessonsFeedResponse&)> change;
        bool same;
    };
    const std::vector<Case> cases = {
        {"nothing", [](auto&) {}, true},
        {"filters, last lesson and configuration", [](auto& r) {
             r.filters.clear();
             r.lastWorkedLessonId = "b";
             r.config = API::Lessons::FeedConfig{9};
         }, true},
        {"a title", [](auto& r) { r.lessons[0].displayTitleWithNewlines = "Changed"; }, true},
        {"a completion", [](auto& r) { r.lessons[1].isCompleted = true; }, false},
        {"an id", [](auto& r) { r.lessons[1].id = "c"; }, false},
        {"a lesson more", [](auto& r) { r.lessons.push_back(lessonOf({"c"})); }, false},
        {"a shelf", [](auto& r) { r.shelves->recent = {"a"}; }, false},
        {"no shelves", [](auto& r) { r.shelves.reset(); }, false},
        {"a tag", [](auto& r) { r.shelves->heroTags = std::map<std::string, std::string>{}; }, false},
        {"an ordering", [](auto& r) { r.orderings["level=all"] = {"b", "a"}; }, false},
        {"a difficulty", [](auto& r) { r.difficultySelector = API::Lessons::DifficultySelector{"d", "D", "m", {}}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row changes its own copy, so differences do not add up from row to row.
        LessonsFeedResponse next = first;
        c.change(next);
        EXPECT_EQ(feed.showsTheSameAs(next), c.same);
    }
}

// The resume days start at 3, become 5 with the first response and stay 5 after one without a
// configuration. The last worked lesson has no such memory: the second response names none, so it
// is cleared.
TEST(FeedRules, ApplyingReplacesTheFeedButTheResumeDaysOnlyWithAConfiguration) {
    Feed feed;
    EXPECT_EQ(feed.resumeAfterDays(), 3);
    LessonsFeedResponse withConfig = responseOf({{"a"}, {"a", true}});
    withConfig.config = API::Lessons::FeedConfig{5};
    withConfig.lastWorkedLessonId = "a";
    feed.apply(withConfig);
    EXPECT_EQ(feed.resumeAfterDays(), 5);
    // The list keeps both copies of "a" while the index holds one entry per id.
    EXPECT_EQ(feed.lessons().size(), 2u);
    EXPECT_EQ(feed.lessonsById().size(), 1u);
    EXPECT_TRUE(feed.lesson("a")->isCompleted) << "the later of one id";
    EXPECT_FALSE(feed.lesson("missing"));
    feed.apply(responseOf({{"c"}}));
    EXPECT_EQ(feed.resumeAfterDays(), 5);
    EXPECT_FALSE(feed.lastWorkedLessonId());
    EXPECT_FALSE(feed.lesson("a"));
}

// The merge keeps the full lesson's own content, counts it as completed if either copy is, and
// joins both lists of completed sections. Guided input and shadowing from the full lesson plus
// shadowing from the feed give two sections, not three. Progress stays absent only when neither
// side has it.
TEST(FeedRules, AFullLessonTakesTheFeedCopysProgressAndCompletion) {
    using S = LessonSectionType;
    struct Case {
        const char* name;
        std::optional<std::vector<S>> full;  // the full lesson's completed sections, or no progress
        bool fullCompleted;
        std::optional<std::vector<S>> feed;
        bool feedCompleted;
        std::optional<std::set<S>> sections;
        bool completed;
    };
    const std::vector<Case> cases = {
        {"both lists, once each", std::vector<S>{S::guidedInput, S::shadowing}, false, std::vector<S>{S::shadowing},
         true, std::set<S>{S::guidedInput, S::shadowing}, true},
        {"no full progress: the feed's", std::nullopt, true, std::vector<S>{S::shadowing}, false,
         std::set<S>{S::shadowing}, true},
        {"neither has progress", std::nullopt, false, std::nullopt, false, std::nullopt, false},
        {"the feed copy has none", std::vector<S>{S::guidedInput}, false, std::nullopt, false,
         std::set<S>{S::guidedInput}, false},
    };
    // Progress is cleared first so that a row without sections really means no progress, not
    // whatever the preview lesson brought along.
    const auto withProgress = [](TutorLesson lesson, const std::optional<std::vector<S>>& sections, bool completed) {
        lesson.lessonProgress.reset();
        if (sections) {
            LessonProgress progress;
            progress.completedSections = *sections;
            lesson.lessonProgress = progress;
        }
        lesson.isCompleted = completed;
        return lesson;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LessonsFeedResponse response = responseOf({{"a"}});
        response.lessons[0] = withProgress(response.lessons[0], c.feed, c.feedCompleted);
        const Feed feed = feedOf(response);
        TutorLesson full = withProgress(lessonOf({"a"}), c.full, c.fullCompleted);
        full.displayTitleWithNewlines = "The full one";
        const TutorLesson merged = feed.mergedFullLesson(full);
        EXPECT_EQ(merged.isCompleted, c.completed);
        EXPECT_EQ(merged.displayTitleWithNewlines, "The full one");
        ASSERT_EQ(merged.lessonProgress.has_value(), c.sections.has_value());
        // Nothing is left to compare when no progress is expected, and reading it below would
        // dereference an empty optional.
        if (!c.sections) continue;
        const auto& list = merged.lessonProgress->completedSections;
        EXPECT_EQ(std::set<S>(list.begin(), list.end()), *c.sections);
        // The set comparison above hides repeats, so the list's length is checked as well.
        EXPECT_EQ(list.size(), c.sections->size()) << "once each";
    }
    // Not in the feed: the full lesson as it is.
    const Feed other = feedOf(responseOf({{"a", true}}));
    const TutorLesson elsewhere = other.mergedFullLesson(withProgress(lessonOf({"z"}), std::nullopt, false));
    EXPECT_FALSE(elsewhere.isCompleted);
    EXPECT_FALSE(elsewhere.lessonProgress);
}

// The window covers positions p + 1 to p + 8, cut at the end of the feed. With twelve lessons,
// position 2 gives l3 to l10 and position 8 only l9 to l11. Position -1 means before the first
// lesson and gives l0 to l7; a lower one such as -5 gives nothing instead of being moved up to the
// start.
TEST(FeedRules, TheThumbnailWindowIsTheNextEightOrderedLessons) {
    std::vector<L> specs;
    for (int i = 0; i < 12; ++i) specs.push_back({"l" + std::to_string(i)});
    const Feed feed = feedOf(responseOf(specs));
    struct Case {
        std::int64_t position;
        std::vector<std::string> window;
    };
    const std::vector<Case> cases = {
        {-1, {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7"}},
        {2, {"l3", "l4", "l5", "l6", "l7", "l8", "l9", "l10"}},
        {8, {"l9", "l10", "l11"}},
        {11, {}},
        {40, {}},
        {-5, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(idsOf(feed.thumbnailWindowAfter(c.position)), c.window) << c.position;
}

// One feed serves all the checks here: a and b are completed, c and d open, "seen" is left out of
// the new set, and e comes last. The order of the statements matters, because marking "a" as seen
// changes the later answers about unseen lessons.
TEST(FeedRules, TheLearnersPlaceFollowsTheOrderedFeed) {
    Feed feed = feedOf(responseOf({{"a", true, {}, "A"},
                                   {"b", true, {}, "A"},
                                   {"c", false, {}, "B"},
                                   {"d", false, {}, "C"},
                                   {"seen", false, {}, "D"},
                                   {"e"}},
                                  FeedShelves{{}, {"a", "b", "seen", "c"}, {}, {}, std::nullopt}));
    feed.setNewLessonIds({"a", "b", "c", "d", "e"});
    struct Before {
        std::optional<std::string> id;
        std::vector<std::string> unseen;
    };
    // Lessons before the given one count when they are new and unseen, completed or not. Before e
    // that skips "seen" and leaves a, b, c and d. An id the feed lacks, or none at all, gives an
    // empty list, not the whole feed.
    for (const Before& b : std::vector<Before>{{"e", {"a*", "b*", "c", "d"}},
                                               {"seen", {"a*", "b*", "c", "d"}},
                                               {"a", {}},
                                               {"zzz", {}},
                                               {std::nullopt, {}}}) {
        SCOPED_TRACE(b.id.value_or("none"));
        EXPECT_EQ(idsOf(feed.unseenLessonsBefore(b.id)), b.unseen);
        EXPECT_EQ(feed.unseenCountBefore(b.id), b.unseen.size());
    }
    struct Tutors {
        std::int64_t limit;
        std::vector<std::string> ids;
    };
    // Each tutor is listed once, in feed order, so a and b together give one A. The limit has a
    // floor of one: 0 still returns A, and 9 returns the three there are.
    for (const Tutors& t : std::vector<Tutors>{{2, {"A", "B"}}, {0, {"A"}}, {9, {"A", "B", "C"}}}) {
        std::vector<std::string> got;
        for (const Tutor& tutor : feed.unseenTutorsBefore(std::string("e"), t.limit)) got.push_back(tutor.id);
        EXPECT_EQ(got, t.ids) << t.limit;
    }
    // Only a tutor's first New Releases item counts: A's is unseen, D's seen, "e" has no tutor.
    EXPECT_EQ(feed.tutorIdsWithUnseenNewLessons(), (std::set<std::string>{"A", "B"}));
    // Tutor A drops out although b, also by A and also new, is still unseen, since a is A's first
    // item on the shelf. C is in neither result because d is not on the new shelf.
    feed.markSeen("a");
    EXPECT_EQ(feed.tutorIdsWithUnseenNewLessons(), (std::set<std::string>{"B"}));

    struct Next {
        std::optional<std::string> anchor;
        std::optional<std::string> next;
    };
    // From a completed lesson the answer is the next open one, so a and b both lead to c. An
    // anchor that is itself open has no next: c gives none although d after it is open too. No
    // anchor, or one the feed lacks, works as if the learner stood at the first lesson.
    for (const Next& n : std::vector<Next>{{std::nullopt, "c"}, {"a", "c"}, {"b", "c"}, {"c", std::nullopt},
                                           {"nowhere", "c"}}) {
        EXPECT_EQ(feed.nextLessonId(n.anchor), n.next) << n.anchor.value_or("none");
    }
    EXPECT_FALSE(feedOf(responseOf({{"a"}})).nextLessonId(std::nullopt)) << "the first lesson is open";
    EXPECT_FALSE(Feed().nextLessonId(std::nullopt));
    EXPECT_FALSE(feedOf(responseOf({{"a", true}, {"b", true}})).nextLessonId(std::nullopt)) << "all done";
}

// The last worked lesson can be resumed only while the feed still holds it. The window's edge is
// inclusive: the default 3 days are 259200 seconds, so exactly that long ago is past and one
// second less is not. Two configured days move the edge to 172800.
TEST(FeedRules, TheResumeLessonAndWindow) {
    struct Case {
        const char* name;
        std::optional<std::string> last;
        std::optional<std::string> resume;
    };
    for (const Case& c : std::vector<Case>{{"in the feed", "b", "b"}, {"not in the feed", "z", std::nullopt},
                                           {"none", std::nullopt, std::nullopt}}) {
        LessonsFeedResponse response = responseOf({{"a"}, {"b"}});
        response.lastWorkedLessonId = c.last;
        EXPECT_EQ(feedOf(response).resumeLessonId(), c.resume) << c.name;
    }
    LessonsFeedResponse twoDays = responseOf({{"a"}});
    twoDays.config = API::Lessons::FeedConfig{2};
    const auto now = std::chrono::system_clock::now();
    struct Window {
        Feed feed;
        std::optional<std::chrono::seconds> ago;
        bool past;
    };
    const std::vector<Window> windows = {
        {Feed(), std::chrono::seconds(259200), true},
        {Feed(), std::chrono::seconds(259199), false},
        {Feed(), std::nullopt, false},
        {feedOf(twoDays), std::chrono::seconds(172800), true},
        {feedOf(twoDays), std::chrono::seconds(172799), false},
    };
    for (const Window& w : windows) {
        // The same now is used for the subtraction and the call, so the distance is exact and a
        // slow run cannot push a row over the edge. No last time is never past the window.
        const auto last = w.ago ? std::optional(now - *w.ago) : std::nullopt;
        EXPECT_EQ(w.feed.isPastResumeWindow(last, now), w.past) << (w.ago ? w.ago->count() : -1);
    }
}

// The parts arrive out of order, with one draft among them. The group is sorted by index, a part
// without one coming first, and the draft is left out: p0, p1, p2. The draft is marked completed
// yet not counted, so the completed parts are p1 and p2.
TEST(FeedRules, GroupsAndLocalChanges) {
    LessonsFeedResponse response = responseOf({{"p2", true, "g", {}, false, 2},
                                               {"x"},
                                               {"p0", false, "g"},
                                               {"draft", true, "g", {}, true},
                                               {"p1", true, "g", {}, false, 1}});
    LessonCompletions completions;
    completions.totalCompletions = 5;
    completions.users = {MiniCompletionUser::preview()};
    response.lessons[1].completions = completions;
    Feed feed = feedOf(response);
    EXPECT_EQ(idsOf(feed.lessonsInGroup(*feed.lesson("p2"))), (std::vector<std::string>{"p0", "p1*", "p2*"}));
    EXPECT_EQ(feed.completedPartsCount(*feed.lesson("p0")), std::optional<std::int64_t>(2));
    EXPECT_FALSE(feed.completedPartsCount(*feed.lesson("x")));
    EXPECT_TRUE(feed.lessonsInGroup(*feed.lesson("x")).empty());

    // A new copy without a group keeps the stored one's; the list and the index both change.
    TutorLesson changed = lessonOf({"p2", false});
    changed.groupCount = 9;
    // Only what the new copy lacks is taken over from the stored lesson: group g and index 2
    // survive, while its own count of 9 stands.
    feed.upsertLesson(changed);
    EXPECT_EQ(feed.lesson("p2")->videoGroupId, std::optional<std::string>("g"));
    EXPECT_EQ(feed.lesson("p2")->groupIndex, std::optional<std::int64_t>(2));
    EXPECT_EQ(feed.lesson("p2")->groupCount, std::optional<std::int64_t>(9));
    EXPECT_EQ(feed.lessons()[0], feed.lesson("p2"));
    // An id that is not in the list goes into the index alone, so it can be looked up while the
    // list stays at five.
    feed.upsertLesson(lessonOf({"new-only"}));
    EXPECT_TRUE(feed.lesson("new-only"));
    EXPECT_EQ(feed.lessons().size(), 5u);

    MiniCompletionUser other = MiniCompletionUser::preview();
    // A different id keeps this user apart from the preview user already in the record.
    other.id = "someone-else";
    // The total goes from 5 to 6 in both the index and the list. The result says whether the
    // lesson was found, not whether a count changed: p0 has no completions record and still
    // returns true.
    EXPECT_TRUE(feed.recordCompletion("x", other));
    EXPECT_EQ(feed.lesson("x")->completions->totalCompletions, 6);
    EXPECT_EQ(feed.lessons()[1]->completions->totalCompletions, 6);
    EXPECT_TRUE(feed.recordCompletion("p0", other));
    EXPECT_FALSE(feed.lesson("p0")->completions) << "no record, none made";
    EXPECT_FALSE(feed.recordCompletion("nowhere", other));
}

}  // namespace
}  // namespace feed_tests
