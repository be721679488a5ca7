/*
 * Exercises the feed model, its display items and the shelf lists built on it, by comparing ids,
 * selection keys, row counts, signals and recorded requests. A response is put together with
 * makeLessons, shelvesOf and feedOf, then reaches the model in one of three ways: over HTTP from
 * the service double, from a feed function set in the environment, or handed straight to bootstrap
 * or apply. Loads run on the event loop, so a test that starts one turns the loop with waitUntil
 * or settle before judging a result that arrives later. The API client's settings and the process
 * runtime are global, so SetUp sets them for each test and these tests cannot run side by side in
 * one process.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <qcoro6/qcoro/qcorotimer.h>

#include "API/APIClient.hpp"
#include "API/AuthHooks.hpp"
#include "API/BackendError.hpp"
#include "Codec/Codec.hpp"
#include "Codec/Diagnostics.hpp"
#include "Config/Process.hpp"
#include "Config/UserDefaults.hpp"
#include "Mac/Shelves/BareLesson.hpp"
#include "Mac/Shelves/FeedViewModel.hpp"
#include "Mac/Shelves/ShelvesScreenModel.hpp"
#include "Mac/Ui/ShownWait.hpp"
#include "Tracking/RecordingTracker.hpp"
#include "service/DemoData.hpp"
#include "service/ServiceDouble.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/WaitUntil.hpp"

namespace feed_view_model_tests {

using API::Lessons::FeedFilterDefinition;
using API::Lessons::FeedShelves;
using API::Lessons::LessonsFeedResponse;
using testing_support::waitUntil;

namespace {

// Answers with a fixed text without suspending, so a request can have its id token at once and no
// sign-in is needed.
struct FeedToken : IdTokenSource {
    QCoro::Task<std::optional<QString>> getIdToken() override { co_return QStringLiteral("feed-test-id-token"); }
};

// The tests fill this by position, as in {"d", false, {}, {}, true} for a draft with neither group
// nor tutor. Changing the order of the fields would silently give those lists another meaning, so
// a new field belongs at the end.
struct LessonSpec {
    std::string id;
    bool completed = false;
    std::optional<std::string> group;
    std::optional<std::string> tutor;  // an embedded tutor with this id (and name)
    bool draft = false;
};

// Starts from the preview lesson and overwrites the fields the tests compare, so lessons made here
// share the rest, such as their title. Tutor and completions are cleared unless a test sets them,
// which keeps expectations free of what the preview holds there.
TutorLesson makeLesson(const LessonSpec& spec) {
    TutorLesson lesson = TutorLesson::preview();
    lesson.id = spec.id;
    lesson.isCompleted = spec.completed;
    lesson.videoGroupId = spec.group;
    lesson.isDraft = spec.draft;
    // A lesson without a tutor still gets a tutor id, one that no test uses for a real tutor, so
    // filtering by a tutor cannot pick it up by accident.
    lesson.tutorId = spec.tutor.value_or("tutor-none");
    if (spec.tutor) {
        Tutor tutor;
        tutor.id = *spec.tutor;
        tutor.name = *spec.tutor;
        lesson.tutor = tutor;
    } else {
        lesson.tutor.reset();
    }
    lesson.completions.reset();
    // The picture is named after the lesson, so lessons with different ids have different
    // pictures: "l0" gets l0.jpg. The prefetch test counts distinct pictures and relies on this.
    lesson.content.thumbnailUrlRaw = "https://images.example/" + spec.id + ".jpg";
    return lesson;
}

std::vector<TutorLesson> makeLessons(std::initializer_list<LessonSpec> specs) {
    std::vector<TutorLesson> lessons;
    for (const LessonSpec& spec : specs) lessons.push_back(makeLesson(spec));
    return lessons;
}

// Keeps order and repeats, so one comparison checks both: a list that shows "a" twice comes back
// with "a" twice.
std::vector<std::string> ids(const std::vector<LessonRef>& lessons) {
    std::vector<std::string> out;
    for (const LessonRef& lesson : lessons) out.push_back(lesson->id);
    return out;
}

// The members are filled by position and the fourth list is left empty. Without tags the layout
// carries no tag map at all, which is the usual case here.
FeedShelves shelvesOf(std::vector<std::string> hero, std::vector<std::string> fresh, std::vector<std::string> recent,
                      std::optional<std::map<std::string, std::string>> tags = std::nullopt) {
    return FeedShelves{std::move(hero), std::move(fresh), std::move(recent), {}, std::move(tags)};
}

// Leaving the shelves out is not the same as passing empty ones. Without a layout, New Releases
// falls back to the whole ordered feed, while a layout with empty lists names no lessons.
LessonsFeedResponse feedOf(std::vector<TutorLesson> lessons, std::optional<FeedShelves> shelves = std::nullopt) {
    LessonsFeedResponse feed;
    feed.lessons = std::move(lessons);
    feed.shelves = std::move(shelves);
    return feed;
}

// A feed model over the service double, with user defaults of its own and the image prefetches
// it asks for recorded.
class FeedModelTest : public ::testing::Test {
protected:
    // The service has to be listening before its address is handed to the client. If it cannot
    // listen, the fatal assertion ends SetUp and GoogleTest does not run the test's body.
    void SetUp() override {
        ASSERT_TRUE(service.listen());
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(service.baseUrl().toString());
        APIClient::setIdTokenSource(&token);
        Process::setRuntime(Process::Runtime::local);
    }
    // The client holds a plain pointer to this fixture's token source, which is destroyed with the
    // fixture. It has to be cleared here or the global would point at a dead object.
    void TearDown() override {
        APIClient::setIdTokenSource(nullptr);
        APIClient::setShouldUseLocalServer(false);
    }

    // Without a store, the models of one test share the fixture's defaults, so a selection or seen
    // id saved by one is there for the next. Pass a store where that would mix cases. The prefetch
    // hook keeps a pointer to the fixture, so a model must not outlive it.
    FeedViewModel::Environment environment(UserDefaults* store = nullptr) {
        FeedViewModel::Environment e = FeedViewModel::Environment::standard();
        e.prefetchImages = [this](std::vector<QUrl> urls) { prefetched.push_back(std::move(urls)); };
        e.defaults = store ? store : &defaults;
        return e;
    }
    // The feed is encoded to JSON and served, so the model has to go through the real request and
    // decoding. Calling this again replaces the answer for later requests; the delay holds the
    // answer back, which leaves time to look at a load while it runs.
    void answerFeed(const LessonsFeedResponse& feed, int delayMs = 0) {
        auto response = ServiceDouble::Response::json(QByteArray::fromStdString(codec::encode(feed)));
        response.delayMs = delayMs;
        service.setRoute("GET", "/lessons/feed", response);
    }
    // Counts by path alone, whatever the method.
    int requestsTo(const QString& path) const {
        return int(std::count_if(service.requests().begin(), service.requests().end(),
                                 [&](const auto& request) { return request.path == path; }));
    }
    void loaded(FeedViewModel& model, const LessonsFeedResponse& feed) {
        answerFeed(feed);
        model.bootstrap();
        ASSERT_TRUE(waitUntil([&] { return model.hasLoadedOnce() && !model.isLoading(); }, 15000));
    }

    ServiceDouble service;
    FeedToken token;
    UserDefaults defaults{std::filesystem::path()};
    // One entry for each call of the hook: the outer size counts calls, an inner size the pictures
    // asked for in that call.
    std::vector<std::vector<QUrl>> prefetched;
};

// ---- Creation and bootstrap

TEST_F(FeedModelTest, AFreshModelHoldsNothingAndKnowsThreeDaysToResume) {
    FeedViewModel model(environment());
    EXPECT_TRUE(model.lessons().empty());
    EXPECT_TRUE(model.lessonsById().empty());
    EXPECT_TRUE(model.filters().empty());
    EXPECT_FALSE(model.difficultySelector());
    EXPECT_FALSE(model.shelves());
    EXPECT_FALSE(model.lastWorkedLessonId());
    EXPECT_EQ(model.resumeAfterDays(), 3);
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.hasLoadedOnce());
    EXPECT_FALSE(model.didBootstrap());
    // Before its first load the screen shows its progress, never the error.
    EXPECT_TRUE(model.loading());
    EXPECT_FALSE(model.hasError());
    // Holding no lessons is not enough to count as empty. Until something has loaded the model
    // must not claim the feed is empty, or the screen could show that in place of its progress.
    EXPECT_FALSE(model.empty());
}

TEST_F(FeedModelTest, BootstrapWithAResponseAppliesItAtOnceWithoutARequest) {
    FeedViewModel model(environment());
    // There is no turn of the event loop between this call and the checks below, so they hold only
    // if the response is applied inside the call.
    model.bootstrap(feedOf(makeLessons({{"a"}, {"b"}}), shelvesOf({"a"}, {"b"}, {})));
    EXPECT_TRUE(model.hasLoadedOnce());
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.lessons().size(), 2u);
    // A second bootstrap, with or without a response, changes nothing and sends nothing.
    model.bootstrap(feedOf(makeLessons({{"c"}})));
    model.bootstrap();
    // A load begins on a later turn of the event loop. Without this pause the request count below
    // would be zero even if one of the extra bootstraps had started a load.
    testing_support::settle(100);
    EXPECT_EQ(model.lessons().size(), 2u);
    EXPECT_EQ(requestsTo("/lessons/feed"), 0);
}

// Calls bootstrap twice in a row while the answer is held back for 200 ms. The second call comes
// before the first one's load has finished, so the guard has to rest on having bootstrapped, not
// on having loaded: one request and one on-off pair of signals.
TEST_F(FeedModelTest, BootstrapWithoutAResponseLoadsOnceFromTheService) {
    answerFeed(feedOf(makeLessons({{"a"}, {"b"}, {"c"}}), shelvesOf({"a"}, {"b"}, {"c"})), 200);
    FeedViewModel model(environment());
    QSignalSpy loading(&model, &FeedViewModel::isLoadingChanged);
    model.bootstrap();
    model.bootstrap();
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedOnce(); }, 15000));
    // Checked with no further wait: by the time the load counts as done, the loading flag has to
    // be off as well.
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(loading.count(), 2) << "on, then off";
    EXPECT_EQ(ids(model.lessons()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(requestsTo("/lessons/feed"), 1);
    EXPECT_FALSE(model.loading());
    EXPECT_FALSE(model.empty());
}

TEST_F(FeedModelTest, BootstrapReturnsBeforeTheLoadItStartsHasBegun) {
    answerFeed(feedOf(makeLessons({{"a"}}), shelvesOf({"a"}, {}, {})), 200);
    FeedViewModel model(environment());
    QSignalSpy loading(&model, &FeedViewModel::isLoadingChanged);
    model.bootstrap();
    // Nothing stored: the selections come back empty, and the started task has not run yet.
    EXPECT_TRUE(model.didBootstrap());
    EXPECT_TRUE(model.selections().empty());
    // isLoading() and loading() answer different questions. The first says a load is running,
    // which is not so yet; the second says the screen should show progress, which is already true
    // because there is neither a feed nor an error.
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(loading.count(), 0);
    EXPECT_EQ(service.requests().size(), 0u);
    // The screen shows its progress meanwhile, never the error.
    EXPECT_TRUE(model.loading());
    EXPECT_FALSE(model.hasError());
    ASSERT_TRUE(waitUntil([&] { return model.isLoading(); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedOnce() && !model.isLoading(); }, 15000));
    EXPECT_EQ(requestsTo("/lessons/feed"), 1);
}

TEST_F(FeedModelTest, AModelGoneBeforeItsStartedLoadRunsSendsNothing) {
    answerFeed(feedOf(makeLessons({{"a"}})));
    {
        // The inner scope destroys the model before the event loop turns, so the load that
        // bootstrap scheduled finds its model gone when its turn comes. It must then neither touch
        // the model nor send a request.
        FeedViewModel gone(environment());
        gone.bootstrap();
    }
    testing_support::settle(300);
    EXPECT_EQ(requestsTo("/lessons/feed"), 0);
}

// Follows the error through three loads: a first one that fails, a retry that succeeds and a later
// one that fails. The error shows only while there is nothing loaded to show instead.
TEST_F(FeedModelTest, AFailedFirstLoadIsAnErrorThatRetryReplacesWithTheShelves) {
    service.setRoute("GET", "/lessons/feed", ServiceDouble::Response::json(R"({"message": "down"})", 503));
    FeedViewModel model(environment());
    ConsoleCapture console;
    model.bootstrap();
    ASSERT_TRUE(waitUntil([&] { return model.hasError(); }, 15000));
    EXPECT_FALSE(model.hasLoadedOnce());
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.loading());
    EXPECT_FALSE(model.error().isEmpty());
    EXPECT_TRUE(console.printedStartingWith("FeedViewModel.load error: "));

    answerFeed(feedOf(makeLessons({{"a"}}), shelvesOf({"a"}, {}, {})), 300);
    // Retry starts its load inside the call, unlike bootstrap, so the flags below are checked
    // without turning the event loop.
    model.retry();
    // The retry shows the progress while it runs, then the shelves.
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.loading());
    EXPECT_FALSE(model.hasError());
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedOnce(); }, 15000));
    EXPECT_FALSE(model.hasError());
    EXPECT_EQ(model.heroLessons().size(), 1u);

    // A later failure leaves the shelves as they were.
    service.setRoute("GET", "/lessons/feed", ServiceDouble::Response::json("not json"));
    // This answer has a successful status but a body that cannot be decoded, so the failure comes
    // from decoding and not from a rejection as with the 503 above. Retry has already turned
    // isLoading on when the wait begins, so the wait cannot end before the load does.
    model.retry();
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }, 15000));
    EXPECT_TRUE(model.hasLoadedOnce());
    EXPECT_FALSE(model.hasError());
    EXPECT_EQ(model.heroLessons().size(), 1u);
}

// A failed load's text is kept as the shelves' error and printed. What the service sent may be
// megabytes, and the text quotes it only as an excerpt: a map's key in the path of a value
// refused under it, a rejection's message. The service has the id token (it is the bearer) and may
// send it back as often as it likes: no part of it shows, in the error or on the console.
TEST_F(FeedModelTest, AFailedLoadQuotesTheServicesLongTextsAsExcerpts) {
    // Registering the text makes the diagnostics mask it. The local hides the fixture's token
    // source of the same name; requests still carry that one's token, while this text appears in
    // the answers.
    const RegisteredSecret token("feed_view_model_tests", "rg-feed-1618-rg-");
    const std::string pad(100'000, 'x');
    // Grown copy by copy to just over a mebibyte. The registered text has 16 characters and the
    // dash makes 17, so the loop stops after 61,681 copies at 1,048,577 characters. With copies
    // back to back, an excerpt cut at nearly any point falls inside one.
    std::string tokens;
    while (tokens.size() < (1u << 20)) tokens += token.value + "-";
    // The error's own text, the readable body a rejection keeps, and their headings.
    constexpr std::size_t kBound = 2 * codec::diagnostics::kExcerptBytes + 512;
    // An ordering has to be a list of ids. The number 5 in its place makes decoding refuse the
    // value, and the path in the resulting error contains the long key.
    const auto ordering = [](const std::string& key) {
        return ServiceDouble::Response::json(
            QByteArray::fromStdString(R"({"lessons":[],"filters":[],"orderings":{")" + key + R"(":5}})"));
    };
    // The same long text by the other route: a rejected request whose readable message the error
    // quotes.
    const auto rejection = [](const std::string& message) {
        return ServiceDouble::Response::json(QByteArray::fromStdString(R"({"message":")" + message + R"("})"), 500);
    };
    const struct {
        const char* name;
        // A reference, so that the long texts are not copied into the cases. The strings it refers
        // to must outlive the array, which they do by being declared before it.
        const std::string& text;  // the service's long text
        ServiceDouble::Response answer;
    } cases[] = {
        {"an ordering's key", pad, ordering(pad)},
        {"a rejection's message", pad, rejection(pad)},
        {"an ordering's key of the token repeated", tokens, ordering(tokens)},
        {"a rejection's message of the token repeated", tokens, rejection(tokens)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.setRoute("GET", "/lessons/feed", c.answer);
        FeedViewModel model(environment());
        ConsoleCapture console;
        model.bootstrap();
        ASSERT_TRUE(waitUntil([&] { return model.hasError(); }, 15000));
        // Compared as truths, not printed whole: a whole text would fill the log.
        const std::string error = model.error().toStdString();
        EXPECT_LE(error.size(), kBound);
        // The expected excerpt is computed from the whole text by the diagnostics themselves. It
        // has to appear unchanged, so masking must happen before cutting: cutting first could
        // leave a piece of the token that no longer matches as a whole.
        EXPECT_TRUE(error.find(codec::diagnostics::maskedExcerpt(c.text)) != std::string::npos) << error.substr(0, 160);
        // Looks for the first four characters of the token, not the whole of it, so a copy cut
        // short by the excerpt is found too.
        EXPECT_EQ(error.find("rg-f"), std::string::npos) << error.substr(0, 160);
        EXPECT_TRUE(console.printed("FeedViewModel.load error: " + Console::redact(error)));
        for (const auto& line : console.lines) {
            EXPECT_LE(line.size(), kBound) << line.substr(0, 160);
            EXPECT_EQ(line.find("rg-f"), std::string::npos) << line.substr(0, 160);
        }
    }
}

// Retry against a refused connection fails in milliseconds: its progress still stays for the
// least time a person can see, counted from when the window can first draw it, even on a thread
// kept busy until then; then the error is back. A load that succeeds is shown as soon as it ends.
TEST_F(FeedModelTest, ARetryThatFailsAtOnceShowsItsProgressForAMomentButASuccessIsNotHeld) {
    FeedViewModel::Environment e = environment();
    bool refused = true;
    // Stands in for the request and never suspends: it either throws or returns at once. The flag
    // is captured by reference, so changing it later changes what the next load gets, although the
    // model was made with the environment before that.
    e.feed = [&refused]() -> QCoro::Task<LessonsFeedResponse> {
        if (refused) throw BackendError("Could not connect to the server.");
        co_return feedOf(makeLessons({{"a"}}), shelvesOf({"a"}, {}, {}));
    };
    FeedViewModel model(e);
    ConsoleCapture console;
    model.bootstrap();
    ASSERT_TRUE(waitUntil([&] { return model.hasError(); }));

    model.retry();
    EXPECT_TRUE(model.loading()) << "the failure came before anything could be drawn";
    // Twice the least time passes here without the event loop turning. A wait counted from retry()
    // would already be over, the progress would go on the first turn, and the elapsed time checked
    // below would be close to zero.
    QThread::msleep(2 * ShownWait::kLeast.count());  // the window's thread is busy: nothing is drawn
    QElapsedTimer inView;
    inView.start();
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }, 10000));
    EXPECT_GE(inView.elapsed(), ShownWait::kLeast.count()) << "the progress went before a person could see it";
    EXPECT_TRUE(model.hasError());
    EXPECT_FALSE(model.isLoading());

    refused = false;
    // The feed function returns without suspending, so a success that is not held back is complete
    // when retry() returns. No event loop turn comes before the checks.
    model.retry();
    EXPECT_TRUE(model.hasLoadedOnce()) << "a success waited";
    EXPECT_FALSE(model.loading());
    EXPECT_EQ(ids(model.heroLessons()), std::vector<std::string>{"a"});
}

// Holds every worker thread of the global pool until released: work handed to the pool waits.
class HeldPool {
public:
    // Lowers the pool to one thread and blocks that thread on the gate. With a limit of 8, for
    // example, threads_ keeps 8 for later, the limit becomes 1, and a job started afterwards has
    // to queue. The pool reference is declared before the count because the count is read through
    // it.
    HeldPool() : pool_(*QThreadPool::globalInstance()), threads_(pool_.maxThreadCount()) {
        pool_.setMaxThreadCount(1);
        pool_.start([this] { gate_.acquire(); });
    }
    // The order matters. Without the release, waitForDone would wait forever for the blocked
    // worker; without that wait, the worker could still be using the gate while it is destroyed.
    // The old thread limit comes back last, so later tests get the pool they expect.
    ~HeldPool() {
        release();
        pool_.waitForDone();
        pool_.setMaxThreadCount(threads_);
    }
    // May be called more than once: a test releases the pool when it is ready and the destructor
    // does so again. The flag makes the second call do nothing.
    void release() {
        if (!released_) gate_.release();
        released_ = true;
    }

private:
    QThreadPool& pool_;
    int threads_;
    QSemaphore gate_;
    bool released_ = false;
};

TEST_F(FeedModelTest, TheFeedIsDecodedOnAWorkerWhileTheWindowGoesOn) {
    answerFeed(feedOf(makeLessons({{"a"}, {"b"}}), shelvesOf({"a"}, {"b"}, {})));
    // Taken before the load starts, so that the decoding has to queue behind the blocked worker.
    // Being declared before the model, it is destroyed after it, and the queue drains once the
    // model is gone.
    HeldPool pool;
    FeedViewModel model(environment());
    model.bootstrap();
    ASSERT_TRUE(service.waitForRequests(1, 15000));
    // The answer is in, but no worker is free to decode it: the feed waits, and this thread
    // goes on turning its event loop meanwhile.
    testing_support::settle(400);
    EXPECT_TRUE(model.isLoading());
    EXPECT_FALSE(model.hasLoadedOnce());
    EXPECT_TRUE(model.loading());
    pool.release();
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedOnce(); }, 15000));
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(ids(model.lessons()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FeedModelTest, AModelGoneWhileItsFeedDecodesIsLeftAlone) {
    // A sign-out takes the screen, and its model, away while the feed is still being decoded.
    answerFeed(feedOf(makeLessons({{"a"}}), shelvesOf({"a"}, {}, {})));
    HeldPool pool;
    // Held by pointer so that the test can destroy the model in the middle of a load, while the
    // pool and the spy live on.
    auto model = std::make_unique<FeedViewModel>(environment());
    QSignalSpy changed(model.get(), &FeedViewModel::feedChanged);
    model->bootstrap();
    ASSERT_TRUE(service.waitForRequests(1, 15000));
    testing_support::settle(200);
    // The model has to go before the pool is released. The other way round the decoding could
    // finish while the model still exists, and the test would show nothing about an abandoned
    // load.
    model.reset();
    pool.release();
    // Gives the decoding time to finish and its result time to come back to this thread, where
    // code that still used the model would run.
    testing_support::settle(300);
    EXPECT_EQ(changed.count(), 0);

    // A model made after it loads its own feed, untouched by the one that was abandoned.
    answerFeed(feedOf(makeLessons({{"b"}}), shelvesOf({"b"}, {}, {})));
    FeedViewModel next(environment());
    next.bootstrap();
    ASSERT_TRUE(waitUntil([&] { return next.hasLoadedOnce() && !next.isLoading(); }, 15000));
    EXPECT_EQ(ids(next.lessons()), (std::vector<std::string>{"b"}));
}

TEST_F(FeedModelTest, AnEarlierLoadEndingAfterALaterOneAppliesNothing) {
    // Two loads overlap, and the earlier one's feed arrives last: the later feed stays.
    FeedViewModel::Environment e = environment();
    int calls = 0;
    // The loads are told apart by the order in which they ask for the feed, not by whether
    // bootstrap or retry started them. The first to ask sleeps 600 ms and returns "older"; later
    // ones sleep 50 ms and return "load-2", "load-3" and so on.
    e.feed = [&calls]() -> QCoro::Task<LessonsFeedResponse> {
        // Keeps this call's own number across the wait. The shared counter goes up to 2 while the
        // first call still sleeps, so reading it afterwards would make the first call take itself
        // for the second.
        const int call = ++calls;
        co_await QCoro::sleepFor(std::chrono::milliseconds(call == 1 ? 600 : 50));
        co_return feedOf(makeLessons({{call == 1 ? "older" : "load-" + std::to_string(call)}}), shelvesOf({}, {}, {}));
    };
    FeedViewModel model(e);
    QSignalSpy changed(&model, &FeedViewModel::feedChanged);
    model.bootstrap();
    model.retry();
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedOnce(); }, 15000));
    EXPECT_EQ(ids(model.lessons()), (std::vector<std::string>{"load-2"}));
    EXPECT_FALSE(model.isLoading()) << "off when the first of them ends";
    // Outlasts the 600 ms sleep, so the older feed does arrive during this pause. The unchanged
    // lessons and the single signal then show that it was dropped, not merely late.
    testing_support::settle(900);
    EXPECT_EQ(ids(model.lessons()), (std::vector<std::string>{"load-2"}));
    EXPECT_EQ(changed.count(), 1);

    // A load started after both applies its feed as usual.
    model.retry();
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }, 15000));
    EXPECT_EQ(ids(model.lessons()), (std::vector<std::string>{"load-3"}));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(FeedModelTest, UnderPreviewsALoadSendsNothing) {
    Process::setRuntime(Process::Runtime::previews);
    FeedViewModel model(environment());
    model.bootstrap();
    // The load begins on a later turn of the event loop and must still find the previews runtime
    // then. The runtime is therefore put back only after this pause.
    testing_support::settle(100);
    Process::setRuntime(Process::Runtime::local);
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.hasLoadedOnce());
    EXPECT_EQ(requestsTo("/lessons/feed"), 0);
}

// ---- Apply

TEST_F(FeedModelTest, AResponseWhoseShownPartsAreUnchangedIsIgnoredOnceLoaded) {
    LessonsFeedResponse first = feedOf(makeLessons({{"a"}, {"b"}}), shelvesOf({"a"}, {"b"}, {}));
    first.filters = {FeedFilterDefinition{"level", "Level", "all", {{"all", "All"}}}};
    first.lastWorkedLessonId = "a";
    FeedViewModel model(environment());
    model.bootstrap(first);

    // Each case changes a copy of the first response and says whether a loaded model takes it. A
    // change in completion, shelves, orderings, difficulty or number of lessons is taken. Filters,
    // last worked lesson, configuration and title do not count on their own, so a response that
    // differs only in those is dropped whole.
    struct Case {
        const char* name;
        std::function<void(LessonsFeedResponse&)> change;
        bool applied;
    };
    const std::vector<Case> cases = {
        {"other filters and last lesson", [](auto& r) {
             r.filters.clear();
             r.lastWorkedLessonId = "b";
             r.config = API::Lessons::FeedConfig{9};
         }, false},
        {"another title only", [](auto& r) { r.lessons[0].displayTitleWithNewlines = "Changed"; }, false},
        {"a completion", [](auto& r) { r.lessons[1].isCompleted = true; }, true},
        {"another shelf", [](auto& r) { r.shelves->recent = {"a"}; }, true},
        {"another ordering", [](auto& r) { r.orderings["level=all"] = {"b", "a"}; }, true},
        {"a difficulty", [](auto& r) { r.difficultySelector = API::Lessons::DifficultySelector{"d", "D", "m", {}}; }, true},
        {"one more lesson", [](auto& r) { r.lessons.push_back(makeLesson({"c"})); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, because a change that is applied would become the base
        // against which the next case is compared.
        FeedViewModel loadedModel(environment());
        loadedModel.bootstrap(first);
        LessonsFeedResponse next = first;
        c.change(next);
        QSignalSpy changed(&loadedModel, &FeedViewModel::feedChanged);
        loadedModel.apply(next);
        EXPECT_EQ(changed.count(), c.applied ? 1 : 0);
        // Just the first case sends no filters, and that response is dropped, so the filter stays
        // in every case. If the dropped response leaked through, its missing filters and its last
        // lesson "b" would show here and on the next line.
        EXPECT_EQ(loadedModel.filters().empty(), c.applied && next.filters.empty());
        EXPECT_EQ(loadedModel.lastWorkedLessonId(), c.applied ? next.lastWorkedLessonId : first.lastWorkedLessonId);
    }
    // Before the first load every response is applied whole.
    FeedViewModel fresh(environment());
    LessonsFeedResponse same = first;
    same.lastWorkedLessonId = "b";
    // Applying does not by itself count as the first load. The second response differs only in its
    // last worked lesson, which a loaded model would ignore, as the first case above shows; here
    // it is taken.
    fresh.apply(first);
    fresh.apply(same);
    EXPECT_EQ(fresh.lastWorkedLessonId(), std::optional<std::string>("b"));
}

TEST_F(FeedModelTest, OfTwoLessonsWithOneIdTheLaterIsTheOneLookedUp) {
    // The list keeps all three lessons while the lookup has two entries, because the later "a"
    // replaces the earlier. Shown through the ordering "a", "b", "a", both the first and the last
    // place give the completed lesson, even though the first "a" of the feed is not completed.
    std::vector<TutorLesson> lessons = makeLessons({{"a"}, {"b"}, {"a", true}});
    LessonsFeedResponse feed = feedOf(lessons);
    feed.orderings[""] = {"a", "b", "a"};
    FeedViewModel model(environment());
    model.bootstrap(feed);
    EXPECT_EQ(model.lessons().size(), 3u);
    EXPECT_EQ(model.lessonsById().size(), 2u);
    ASSERT_TRUE(model.lesson("a"));
    EXPECT_TRUE(model.lesson("a")->isCompleted);
    const auto ordered = model.orderedLessons();
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_TRUE(ordered[0]->isCompleted);
    EXPECT_TRUE(ordered[2]->isCompleted);
    EXPECT_FALSE(model.lesson("missing"));
}

// The lessons as ids, a completed one marked "*": which of two lessons of one id shows.
std::vector<std::string> marked(const std::vector<LessonRef>& lessons) {
    std::vector<std::string> out;
    for (const LessonRef& lesson : lessons) out.push_back(lesson->id + (lesson->isCompleted ? "*" : ""));
    return out;
}

TEST_F(FeedModelTest, OrderedLessonsLookEveryIdUpWhicheverListNamesThem) {
    struct Case {
        const char* name;
        std::vector<FeedFilterDefinition> filters;
        std::optional<std::string> selection;  // the "level" filter's, when set
        std::map<std::string, std::vector<std::string>> orderings;
        std::vector<std::string> expected;
    };
    const FeedFilterDefinition level{"level", "Level", "all", {{"all", "All"}, {"beginner", "Beginner"}}};
    // The model tries three sources in turn: the ordering for the current selection, the one for
    // the filters' defaults, then the server's order. With "beginner" chosen and only "level=all"
    // sent, the ids "a", "missing", "c", "a" give "a*", "c", "a*": an unknown id is skipped and a
    // repeated one stays.
    const std::vector<Case> cases = {
        {"no ordering at all: the server's order, drafts included", {}, {}, {}, {"a*", "b", "a*", "c"}},
        {"orderings under other keys only", {level}, {}, {{"level=advanced", {"c"}}}, {"a*", "b", "a*", "c"}},
        {"the selection's own ordering", {level}, "beginner",
         {{"level=beginner", {"c", "a"}}, {"level=all", {"b"}}}, {"c", "a*"}},
        {"the defaults' ordering when the selection has none", {level}, "beginner",
         {{"level=all", {"a", "missing", "c", "a"}}}, {"a*", "c", "a*"}},
        {"no filters: the empty key", {}, {}, {{"", {"b", "a"}}}, {"b", "a*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two lessons share the id "a": the later, completed one is the one shown.
        LessonsFeedResponse feed = feedOf(makeLessons({{"a"}, {"b", false, {}, {}, true}, {"a", true}, {"c"}}));
        feed.filters = c.filters;
        feed.orderings = c.orderings;
        // Choosing a value saves it. With a shared store, "beginner" from one case would still be
        // selected in the next.
        UserDefaults store{std::filesystem::path()};
        FeedViewModel model(environment(&store));
        model.bootstrap(feed);
        if (c.selection) model.setSelection(*c.selection, "level");
        EXPECT_EQ(marked(model.orderedLessons()), c.expected);
        // The shelves' fallback without a layout shows the same.
        EXPECT_EQ(marked(model.newLessons()), c.expected);
    }
}

TEST_F(FeedModelTest, ResumeDaysChangeOnlyWithAConfiguration) {
    FeedViewModel model(environment());
    model.apply(feedOf(makeLessons({{"a"}})));
    EXPECT_EQ(model.resumeAfterDays(), 3);
    LessonsFeedResponse withConfig = feedOf(makeLessons({{"a"}, {"b"}}));
    withConfig.config = API::Lessons::FeedConfig{5};
    model.apply(withConfig);
    EXPECT_EQ(model.resumeAfterDays(), 5);
    // A response without a configuration keeps the last known value: the days go from 3 to 5 and
    // stay at 5, not back to the starting 3.
    model.apply(feedOf(makeLessons({{"c"}})));
    EXPECT_EQ(model.resumeAfterDays(), 5);
}

// ---- Selections

TEST_F(FeedModelTest, SelectionsArePrunedAndNameTheServersOrdering) {
    // Stored before the model bootstraps, because that is when it reads the selections. The three
    // entries stand for a valid choice, a value its filter does not offer, and a filter the feed
    // does not have.
    defaults.set(UserDefaultsKey::feedFilterSelections,
                 std::map<std::string, std::string>{{"level", "beginner"}, {"type", "all"}, {"gone", "x"}});
    LessonsFeedResponse feed = feedOf(makeLessons({{"a"}, {"b"}, {"c"}}));
    // "type" defaults to "all", which is no option of it: the stored "all" goes.
    feed.filters = {FeedFilterDefinition{"level", "Level", "all", {{"all", "All"}, {"beginner", "Beginner"}}},
                    FeedFilterDefinition{"type", "Type", "all", {{"daily", "Daily"}}}};
    // An ordering's key joins every filter of the feed, in the feed's order, as id=value with "&"
    // between them.
    feed.orderings = {{"level=beginner&type=all", {"c", "a"}}, {"level=all&type=all", {"b"}}};
    FeedViewModel model(environment());
    model.bootstrap(feed);
    // Pruning judges a value against its filter's options, so it leaves "gone" alone: the feed has
    // no such filter to judge it by. That entry does not enter the selection key either.
    EXPECT_EQ(model.selections(), (std::map<std::string, std::string>{{"level", "beginner"}, {"gone", "x"}}));
    // With its stored value pruned, the filter falls back to its default, which is used even
    // though it is not among the options.
    EXPECT_EQ(model.selectedValue(model.filters()[1]), "all");
    EXPECT_EQ(model.selectionKey(), "level=beginner&type=all");
    EXPECT_EQ(model.defaultSelectionKey(), "level=all&type=all");
    EXPECT_EQ(ids(model.orderedLessons()), (std::vector<std::string>{"c", "a"}));
    // The stored dictionary keeps what pruning removed until the next save.
    EXPECT_EQ(defaults.dictionary<std::string>(UserDefaultsKey::feedFilterSelections)->count("type"), 1u);

    // A selection whose ordering the service did not send falls back to the defaults' one, and
    // without that to the server's order.
    model.setSelection("daily", "type");
    // There is no ordering under this key, so the model uses the one for "level=all&type=all",
    // which lists only "b".
    EXPECT_EQ(model.selectionKey(), "level=beginner&type=daily");
    EXPECT_EQ(ids(model.orderedLessons()), (std::vector<std::string>{"b"}));
    EXPECT_EQ(defaults.dictionary<std::string>(UserDefaultsKey::feedFilterSelections),
              (std::map<std::string, std::string>{{"level", "beginner"}, {"type", "daily"}, {"gone", "x"}}));
    // Shares the fixture's defaults, so the selections saved above are still stored. The key is
    // empty all the same, because it is built from the feed's filters and this feed has none.
    FeedViewModel bare(environment());
    bare.bootstrap(feedOf(makeLessons({{"a", false, {}, {}, true}, {"b"}})));
    EXPECT_EQ(bare.selectionKey(), "");
    EXPECT_EQ(ids(bare.orderedLessons()), (std::vector<std::string>{"a", "b"})) << "drafts too";
}

TEST_F(FeedModelTest, SelectionsAndSeenLessonsSurviveARestart) {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("defaults.json").toStdString();
    LessonsFeedResponse feed = feedOf(makeLessons({{"a"}, {"b"}}));
    feed.filters = {FeedFilterDefinition{"level", "Level", "all", {{"all", "All"}, {"advanced", "Advanced"}}}};
    {
        // The store and its model live in this scope only, so the second half has nothing but the
        // file to learn the selection and the seen ids from.
        UserDefaults stored(file);
        FeedViewModel model(environment(&stored));
        model.bootstrap(feed);
        model.setSelection("advanced", "level");
    }
    UserDefaults reopened(file);
    FeedViewModel model(environment(&reopened));
    LessonsFeedResponse later = feed;
    // The first run stored "a" and "b" as seen. Only the added "c" is missing from that set, so it
    // alone is new after the restart.
    later.lessons.push_back(makeLesson({"c"}));
    model.bootstrap(later);
    EXPECT_EQ(model.selectedValue(model.filters()[0]), "advanced");
    EXPECT_EQ(model.newLessonIds(), (std::set<std::string>{"c"}));
}

TEST_F(FeedModelTest, TheFirstRunSeesEverythingAndLaterLessonsAreNewUntilSeen) {
    FeedViewModel model(environment());
    // Drafts only: nothing is stored.
    model.apply(feedOf(makeLessons({{"d", false, {}, {}, true}})));
    EXPECT_FALSE(defaults.contains(UserDefaultsKey::seenFeedLessonIds));
    // The first feed with a published lesson counts as the first run: "a" and "b" are stored as
    // seen at once, so a new learner does not find everything marked new. The draft "d" stays out
    // of the set.
    model.apply(feedOf(makeLessons({{"a"}, {"b"}, {"d", false, {}, {}, true}})));
    EXPECT_EQ(model.loadSeenLessonIds(), (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(model.newLessonIds().empty());
    model.apply(feedOf(makeLessons({{"a"}, {"b"}, {"c"}})));
    EXPECT_EQ(model.newLessonIds(), (std::set<std::string>{"c"}));
    EXPECT_EQ(model.unseenLessonIds(), (std::set<std::string>{"c"}));
    // Seeing a lesson takes it out of the unseen set and stores it, but it stays in the new set.
    // The two sets therefore agree only until something is marked.
    model.markSeen("c");
    EXPECT_TRUE(model.unseenLessonIds().empty());
    EXPECT_EQ(model.newLessonIds(), (std::set<std::string>{"c"}));
    EXPECT_EQ(model.loadSeenLessonIds(), (std::set<std::string>{"a", "b", "c"}));
    // Marking a lesson that is not unseen writes nothing.
    defaults.remove(UserDefaultsKey::seenFeedLessonIds);
    // The stored set was removed just before, so any write at all would bring the key back and be
    // noticed.
    model.markSeen("a");
    EXPECT_FALSE(defaults.contains(UserDefaultsKey::seenFeedLessonIds));

    // A stored set of the wrong form counts as absent and is written over.
    defaults.set(UserDefaultsKey::seenFeedLessonIds, UserDefaults::Value(UserDefaults::Array{UserDefaults::Value(1)}));
    model.apply(feedOf(makeLessons({{"x"}})));
    EXPECT_EQ(model.loadSeenLessonIds(), (std::set<std::string>{"x"}));
    EXPECT_TRUE(model.newLessonIds().empty());
}

TEST_F(FeedModelTest, TheTutorFilterOffersTheTutorsTheFeedKnows) {
    // The filter offers "t1" and "t2", but only "t1" teaches a lesson here, and teaches two. The
    // model has to give it once, and has to leave out "t2", of whom the feed holds no more than an
    // option.
    LessonsFeedResponse feed = feedOf(makeLessons({{"a", false, {}, "t1"}, {"b", false, {}, "t1"}, {"c"}}));
    feed.filters = {FeedFilterDefinition{"tutor", "Tutor", "all", {{"all", "All"}, {"t1", "One"}, {"t2", "Two"}}}};
    FeedViewModel model(environment());
    model.bootstrap(feed);
    ASSERT_NE(model.tutorFilter(), nullptr);
    // The default choice means no particular tutor, so it must not come back as if it were a
    // tutor's id.
    EXPECT_FALSE(model.selectedTutorId());
    const auto tutors = model.filterTutors();
    ASSERT_EQ(tutors.size(), 1u);
    EXPECT_EQ(tutors[0].id, "t1");
    model.setSelection("t1", "tutor");
    EXPECT_EQ(model.selectedTutorId(), std::optional<std::string>("t1"));
    Tutor extra;
    extra.id = "t2";
    // "t1" is found in the feed, "t2" in the extra list, and "t9" in neither, so two of the three
    // ids resolve and the unknown one is dropped.
    EXPECT_EQ(model.resolveTutors({"t2", "t1", "t9"}, {extra}).size(), 2u);
    EXPECT_TRUE(model.tutorRowIds().empty());
}

// ---- Shelves and display items

TEST_F(FeedModelTest, ShelvesResolveTheirIdsThroughTheFeed) {
    FeedViewModel model(environment());
    EXPECT_TRUE(model.heroLessons().empty());
    EXPECT_FALSE(model.heroTag("a"));
    model.bootstrap(feedOf(makeLessons({{"a", false, {}, "t1"}, {"b"}, {"c", false, {}, "t2"}}),
                           shelvesOf({"a", "gone", "b", "a"}, {"c", "b", "a"}, {"gone", "c"},
                                     std::map<std::string, std::string>{
                                         {"a", "new"}, {"b", "Recommended"}, {"c", "review"}, {"z", "sale"}})));
    // Ids the feed does not have are dropped and a repeated id stays: "a", "gone", "b", "a"
    // becomes "a", "b", "a".
    EXPECT_EQ(ids(model.heroLessons()), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(ids(model.recentLessons()), (std::vector<std::string>{"c"}));
    EXPECT_EQ(ids(model.newLessons()), (std::vector<std::string>{"c", "b", "a"}));
    // With a layout, a tutor's id narrows the shelf to that tutor's lessons: of "c", "b" and "a",
    // only "a" is by "t1".
    EXPECT_EQ(ids(model.newLessons(std::string("t1"))), (std::vector<std::string>{"a"}));
    EXPECT_EQ(model.heroTag("a"), HeroTag::new_);
    EXPECT_FALSE(model.heroTag("b")) << "tags match exactly";
    EXPECT_EQ(model.heroTag("c"), HeroTag::review) << "not only hero lessons";
    EXPECT_FALSE(model.heroTag("z"));

    // Without shelves New Releases is the ordered feed, tutor or not.
    FeedViewModel bare(environment());
    bare.bootstrap(feedOf(makeLessons({{"a", false, {}, "t1"}, {"b"}})));
    EXPECT_EQ(ids(bare.newLessons(std::string("t9"))), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(bare.heroLessons().empty());
    EXPECT_TRUE(bare.recentLessons().empty());
}

TEST(FeedDisplayItemTest, OnlyNeighboursOfOneGroupStack) {
    struct Case {
        std::vector<std::optional<std::string>> groups;
        std::vector<std::size_t> sizes;
    };
    // Lessons stack when they stand next to each other and have the same group. A lesson without
    // one breaks a run, so "g", none, "g" makes three items, and two such lessons never join each
    // other. An empty text is still a group, so two of those make one item.
    const std::vector<Case> cases = {
        {{}, {}},
        {{"g", "g", "g"}, {3}},
        {{"g", std::nullopt, "g"}, {1, 1, 1}},
        {{"g", "h"}, {1, 1}},
        {{std::nullopt, std::nullopt}, {1, 1}},
        {{"g", "g", "h", "h"}, {2, 2}},
        {{"", ""}, {2}},
    };
    for (const Case& c : cases) {
        std::vector<LessonRef> lessons;
        for (std::size_t i = 0; i < c.groups.size(); ++i)
            lessons.push_back(std::make_shared<const TutorLesson>(makeLesson({"l" + std::to_string(i), false, c.groups[i]})));
        std::vector<std::size_t> sizes;
        for (const FeedDisplayItem& item : FeedDisplayItem::items(lessons)) sizes.push_back(item.lessons().size());
        EXPECT_EQ(sizes, c.sizes) << c.groups.size();
    }
    // The lesson to open and the identity of a stack are separate. The stack opens on its first
    // part not yet completed, here "second", but keeps the first part's id, so its row stays the
    // same row as the learner moves on. When every part is completed it opens on the first again.
    std::vector<LessonRef> stack = {std::make_shared<const TutorLesson>(makeLesson({"first", true, "g"})),
                                    std::make_shared<const TutorLesson>(makeLesson({"second", false, "g"}))};
    const auto items = FeedDisplayItem::items(stack);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].primaryLesson()->id, "second");
    EXPECT_EQ(items[0].id(), "first");
    std::vector<LessonRef> done = {std::make_shared<const TutorLesson>(makeLesson({"first", true, "g"})),
                                   std::make_shared<const TutorLesson>(makeLesson({"second", true, "g"}))};
    EXPECT_EQ(FeedDisplayItem::items(done)[0].primaryLesson()->id, "first");
}

// ---- Fetching ahead

TEST_F(FeedModelTest, AFullLessonIsFetchedOnceAndMergedWithTheFeedsProgress) {
    // The two copies disagree on purpose. The feed's copy is completed and has one finished
    // section; the full one, made below, is not completed and has two. Merging has to keep the
    // completion from the feed and join the sections.
    TutorLesson feedCopy = makeLesson({"a", true});
    LessonProgress progress;
    progress.completedSections = {LessonSectionType::shadowing};
    feedCopy.lessonProgress = progress;
    FeedViewModel model(environment());
    model.bootstrap(feedOf({feedCopy, makeLesson({"b"})}));

    TutorLesson full = makeLesson({"a"});
    LessonProgress fullProgress;
    fullProgress.completedSections = {LessonSectionType::guidedInput, LessonSectionType::shadowing};
    full.lessonProgress = fullProgress;
    // The service wraps a full lesson in an object under "lesson", unlike the feed, which is
    // encoded as it is.
    auto answer = ServiceDouble::Response::json(QByteArray::fromStdString(R"({"lesson": )" + codec::encode(full) + "}"));
    answer.delayMs = 200;
    service.setRoute("GET", "/lessons/a/full", answer);
    model.prefetchFullLesson("a");
    // Asked for again while the first request is under way. The id is already in the set of
    // running fetches, so nothing more is sent.
    model.prefetchFullLesson("a");
    EXPECT_EQ(model.prefetchingIds(), (std::set<std::string>{"a"}));
    ASSERT_TRUE(waitUntil([&] { return model.fullLessons().count("a") == 1; }, 15000));
    EXPECT_TRUE(model.prefetchingIds().empty());
    // Now the fetch is over and the set is empty, so it is the kept lesson that prevents another
    // request. It has to survive the new feed applied next as well, which is why the count is
    // still one after the third try.
    model.prefetchFullLesson("a");
    model.apply(feedOf(makeLessons({{"a"}, {"c"}})));
    model.prefetchFullLesson("a");
    testing_support::settle(100);
    EXPECT_EQ(requestsTo("/lessons/a/full"), 1);

    // The feed applied above replaced "a" with an uncompleted copy. This puts the completed one
    // back, since the merge reads its progress from the current feed.
    model.apply(feedOf({feedCopy, makeLesson({"b"})}));
    const auto merged = model.mergedFullLesson("a");
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->isCompleted);
    ASSERT_TRUE(merged->lessonProgress);
    // Shadowing is finished in both copies. The set folds repeats away, so comparing its size with
    // the list's shows whether the merge added the section twice; the right result is two entries,
    // not three.
    std::set<LessonSectionType> sections(merged->lessonProgress->completedSections.begin(),
                                         merged->lessonProgress->completedSections.end());
    EXPECT_EQ(sections.size(), merged->lessonProgress->completedSections.size()) << "once each";
    EXPECT_EQ(sections, (std::set<LessonSectionType>{LessonSectionType::guidedInput, LessonSectionType::shadowing}));
    EXPECT_FALSE(model.mergedFullLesson("b"));

    // A failed fetch leaves the next one free to try again.
    service.setRoute("GET", "/lessons/b/full", ServiceDouble::Response::json("{}", 500));
    model.prefetchFullLesson("b");
    // The id enters the set within the call, as checked above for "a", so an empty set here means
    // that the fetch has ended and not that it has yet to begin.
    ASSERT_TRUE(waitUntil([&] { return model.prefetchingIds().empty(); }, 15000));
    EXPECT_FALSE(model.fullLessons().count("b"));
    model.prefetchFullLesson("b");
    // Waits for both conditions: the second request may have reached the service while its failure
    // has not yet come back to the model.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/lessons/b/full") == 2 && model.prefetchingIds().empty(); }, 15000));
}

TEST_F(FeedModelTest, ThumbnailsOfTheNextEightLessonsArePrefetchedOnce) {
    std::vector<TutorLesson> lessons;
    for (int i = 0; i < 12; ++i) lessons.push_back(makeLesson({"l" + std::to_string(i)}));
    // Index -1 stands for a place before the first lesson, so the window is l0 to l7. As l2 and l3
    // now share a picture, those eight lessons need seven downloads.
    lessons[3].content.thumbnailUrlRaw = lessons[2].content.thumbnailUrlRaw;  // one picture twice
    FeedViewModel model(environment());
    model.bootstrap(feedOf(lessons));
    model.prefetchThumbnailsAfter(-1);
    ASSERT_EQ(prefetched.size(), 1u);
    EXPECT_EQ(prefetched[0].size(), 7u) << "eight lessons, one picture shared";
    EXPECT_EQ(prefetched[0].front(), QUrl("https://images.example/l0.jpg"));
    model.prefetchThumbnailsAfter(-1);
    EXPECT_EQ(prefetched.size(), 1u) << "nothing new: no call";
    // After index 8 only l9, l10 and l11 are left. None of them was in the first window, so all
    // three are asked for.
    model.prefetchThumbnailsAfter(8);
    ASSERT_EQ(prefetched.size(), 2u);
    EXPECT_EQ(prefetched[1].size(), 3u);
    // At the last index nothing follows, and 40 lies beyond the list. Both must be accepted and
    // end without a call.
    model.prefetchThumbnailsAfter(11);
    model.prefetchThumbnailsAfter(40);
    EXPECT_EQ(prefetched.size(), 2u);
}

// ---- The learner's place, and local changes

TEST_F(FeedModelTest, UnseenLessonsTutorsAndTheNextLessonFollowTheOrderedFeed) {
    FeedViewModel model(environment());
    // Leaves "seen" as the one stored id, so the other lessons of the next feed count as unseen.
    // Without this step that feed would itself be the first run and nothing in it would be unseen.
    model.apply(feedOf(makeLessons({{"seen"}})));  // the first run
    LessonsFeedResponse feed = feedOf(makeLessons({{"a", true, {}, "A"},
                                                   {"b", true, {}, "A"},
                                                   {"c", false, {}, "B"},
                                                   {"d", false, {}, "C"},
                                                   {"seen", false, {}, "D"},
                                                   {"e"}}),
                                      shelvesOf({}, {"a", "b", "seen", "c"}, {}));
    feed.lastWorkedLessonId = "c";
    model.apply(feed);
    // Takes the unseen lessons that stand before the anchor in the ordered feed: "seen" is left
    // out although it stands before "e". An anchor that comes first, is unknown or is absent gives
    // nothing.
    EXPECT_EQ(ids(model.unseenLessonsBefore(std::string("e"))), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(model.unseenLessonsBefore(std::string("a")).empty());
    EXPECT_TRUE(model.unseenLessonsBefore(std::string("zzz")).empty());
    EXPECT_TRUE(model.unseenLessonsBefore(std::nullopt).empty());
    EXPECT_EQ(model.unseenCountBefore(std::string("seen")), 4u);
    // The lessons before "e" are by A, A, B and C. Each tutor counts once, in feed order, and the
    // limit of 2 cuts off C.
    const auto tutors = model.unseenTutorsBefore(std::string("e"), 2);
    ASSERT_EQ(tutors.size(), 2u);
    EXPECT_EQ(tutors[0].id, "A");
    EXPECT_EQ(tutors[1].id, "B");
    // A limit of zero still gives one tutor.
    EXPECT_EQ(model.unseenTutorsBefore(std::string("e"), 0).size(), 1u);
    // A's first new lesson is unseen; D's first is seen.
    EXPECT_EQ(model.tutorIdsWithUnseenNewLessons(), (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(model.resumeLessonId(), std::optional<std::string>("c"));
    // The first lesson not completed, looked for from the start: "a" and "b" are done, so "c" is
    // next. With "b" as the anchor the answer is the same. With "c" there is none, because the
    // lesson at the anchor is itself still open.
    EXPECT_EQ(model.nextLessonId(std::nullopt), std::optional<std::string>("c"));
    EXPECT_EQ(model.nextLessonId(std::string("b")), std::optional<std::string>("c"));
    EXPECT_FALSE(model.nextLessonId(std::string("c"))) << "an open lesson up to the anchor";
    // A's other new lesson, "b", is still unseen, yet A drops out: only a tutor's first lesson on
    // the New Releases shelf decides.
    model.markSeen("a");
    EXPECT_EQ(model.tutorIdsWithUnseenNewLessons(), (std::set<std::string>{"B"}));
}

TEST_F(FeedModelTest, TheResumeWindowCountsDaysInSeconds) {
    FeedViewModel model(environment());
    const auto now = std::chrono::system_clock::now();
    // Three days are 3 × 86,400 = 259,200 seconds, and the limit itself already counts as past;
    // one second less does not. Both times are measured from the same "now", so a slow run cannot
    // move the result. Without a time there is no window to be past.
    EXPECT_TRUE(model.isPastResumeWindow(now - std::chrono::seconds(259200), now));
    EXPECT_FALSE(model.isPastResumeWindow(now - std::chrono::seconds(259199), now));
    EXPECT_FALSE(model.isPastResumeWindow(std::nullopt, now));
}

TEST_F(FeedModelTest, GroupsUpsertsAndCompletionsChangeOnlyTheModelsCopies) {
    std::vector<TutorLesson> lessons = makeLessons({{"p2", true, "g"}, {"x"}, {"p0", false, "g"}, {"draft", true, "g", {}, true}, {"p1", true, "g"}});
    lessons[0].groupIndex = 2;
    lessons[4].groupIndex = 1;  // p0 has none: it counts as 0
    LessonCompletions completions;
    completions.totalCompletions = 5;
    completions.users = {MiniCompletionUser::preview()};
    lessons[1].completions = completions;
    FeedViewModel model(environment());
    model.bootstrap(feedOf(lessons));
    // Parts are sorted by their index, not by their place in the feed, where "p2" comes first. The
    // draft shares the group but is left out, and so it is missing from the completed count below
    // too: "p2" and "p1" make 2, although the draft is marked completed.
    EXPECT_EQ(ids(model.lessonsInGroup(*model.lesson("p2"))), (std::vector<std::string>{"p0", "p1", "p2"}));
    EXPECT_EQ(model.completedPartsCount(*model.lesson("p0")), std::optional<std::int64_t>(2));
    EXPECT_FALSE(model.completedPartsCount(*model.lesson("x")));

    // The changed copy has no group and no index but brings a count. The upsert keeps the group
    // "g" and index 2 the model already knew, takes the new count of 9 and the new completion
    // state, and replaces the lesson in its place in the list.
    TutorLesson changed = makeLesson({"p2", false});
    changed.groupCount = 9;
    model.upsertLesson(changed);
    EXPECT_EQ(model.lesson("p2")->videoGroupId, std::optional<std::string>("g"));
    EXPECT_EQ(model.lesson("p2")->groupIndex, std::optional<std::int64_t>(2));
    EXPECT_EQ(model.lesson("p2")->groupCount, std::optional<std::int64_t>(9));
    EXPECT_FALSE(model.lessons()[0]->isCompleted);
    // A lesson the feed does not list can be looked up afterwards but does not join the list,
    // which stays at five.
    model.upsertLesson(makeLesson({"new-only"}));
    EXPECT_TRUE(model.lesson("new-only"));
    EXPECT_EQ(model.lessons().size(), 5u);

    // Has the same id as the user already recorded and another name. The entry is replaced and the
    // total stays at 5, so completing a lesson again does not count twice.
    MiniCompletionUser same = MiniCompletionUser::preview();
    same.name = "Renamed";
    model.recordCompletion("x", same);
    EXPECT_EQ(model.lesson("x")->completions->totalCompletions, 5);
    EXPECT_EQ(model.lesson("x")->completions->users[0].name, "Renamed");
    // A user not yet in the list raises the total from 5 to 6 and goes to the front.
    MiniCompletionUser other = MiniCompletionUser::preview();
    other.id = "someone-else";
    model.recordCompletion("x", other);
    EXPECT_EQ(model.lesson("x")->completions->totalCompletions, 6);
    EXPECT_EQ(model.lesson("x")->completions->users[0].id, "someone-else");
    model.recordCompletion("p0", other);
    EXPECT_FALSE(model.lesson("p0")->completions) << "no record, none made";
    model.recordCompletion("nowhere", other);
}

// ---- The shelves as lists, over the demo's generated feed

class ShelvesOverTheDemoTest : public FeedModelTest {
protected:
    void SetUp() override {
        // The base has to run first: it starts the service on which the demo's routes are then
        // installed.
        FeedModelTest::SetUp();
        QString error;
        ASSERT_TRUE(DemoData::install(service, QString::fromUtf8(demoDirectory()), &error)) << error.toStdString();
    }
    // Called from SetUp, when the object is fully built, so a derived fixture's override takes
    // effect. From a constructor the base's version would run instead.
    virtual const char* demoDirectory() const { return TAVLIO_GENERATED_FIXTURES_DIR; }
    // The hooks read and change the fixture's members when they are called, so the fixture must
    // outlive the screens built from this.
    ShelvesScreenModel::Environment screenEnvironment() {
        ShelvesScreenModel::Environment e;
        e.feed = environment();
        e.identity = [this] { return identity; };
        e.signOut = [this] { ++signOuts; };
        return e;
    }
    ShelvesScreenModel::Identity identity{"Mina Park", "mina@example.com", std::nullopt};
    int signOuts = 0;
    ScopedRecordingTracker tracker;
};

TEST_F(ShelvesOverTheDemoTest, TheThreeShelvesAreListsOfTheFeedsLessons) {
    ShelvesScreenModel screen(screenEnvironment());
    // The testers are attached while the lists are still empty, so they watch the rows arrive and
    // later grow. In fatal mode a signal that does not match the rows stops the run where it
    // happens.
    QAbstractItemModelTester forYou(screen.forYou(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester fresh(screen.newReleases(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester recent(screen.recent(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(screen.feed()->loading());
    screen.appear();
    ASSERT_TRUE(waitUntil([&] { return screen.feed()->hasLoadedOnce(); }, testing_support::kWholeFeedMs));
    EXPECT_EQ(screen.feed()->lessonCount(), 2500);

    EXPECT_EQ(screen.forYou()->count(), 5);
    EXPECT_EQ(screen.recent()->count(), 10) << "the shelf's unknown id is skipped";
    EXPECT_EQ(screen.newReleases()->count(), 6);
    // Counts display rows, not lessons. The bounds below keep the demo useful for this test: more
    // than 12 rows, so that one reveal cannot show them all.
    const int available = int(screen.feed()->newDisplayLessons().size());
    EXPECT_LT(available, 40) << "parts of one video share a row";
    EXPECT_GT(available, 12);
    EXPECT_TRUE(screen.newReleases()->canRevealMore());

    const QModelIndex first = screen.forYou()->index(0, 0);
    const LessonRef lesson = screen.feed()->heroLessons()[0];
    EXPECT_EQ(first.data(ShelfModel::role(&LessonCard::lessonId)).toString().toStdString(), lesson->id);
    EXPECT_EQ(first.data(ShelfModel::role(&LessonCard::titleWithNewlines)).toString().toStdString(),
              lesson->displayTitleWithNewlines);
    EXPECT_EQ(first.data(ShelfModel::role(&LessonCard::subtitle)).toString().toStdString(), lesson->subtitle());
    EXPECT_EQ(first.data(ShelfModel::role(&LessonCard::thumbnailUrl)).toUrl().host(), QStringLiteral("127.0.0.1"));
    const auto tag = screen.feed()->heroTag(lesson->id);
    EXPECT_EQ(first.data(ShelfModel::role(&LessonCard::tag)).toString().isEmpty(), !tag);
    const QVariantList completers = first.data(ShelfModel::role(&LessonCard::completers)).toList();
    EXPECT_LE(completers.size(), 3);
    for (const QVariant& completer : completers)
        EXPECT_FALSE(completer.toMap().value("url").toUrl().isEmpty()) << "only completers with a picture";

    // See more: six rows at a time, then no more.
    std::vector<int> counts;
    // Starts at 6 rows and adds up to 6 each time. With 20 rows, for example, the counts would be
    // 12, 18 and 20, so the last step may be a short one and has to end exactly at the number
    // available.
    while (screen.newReleases()->canRevealMore()) {
        screen.revealMoreNewReleases();
        counts.push_back(screen.newReleases()->count());
    }
    EXPECT_EQ(counts.front(), 12);
    EXPECT_EQ(counts.back(), available);
    ASSERT_FALSE(tracker->events.empty());
    EXPECT_EQ(tracker->events.front().action, "shelves_new_show_more_tapped");
    EXPECT_EQ(tracker->events.front().properties.at("revealed_count"), JSONValue(12));
    EXPECT_EQ(tracker->events.front().properties.at("platform"), JSONValue("macos"));

    // A reload that changes nothing shown leaves the rows; the reveal count stays.
    screen.feed()->retry();
    // Retry turns isLoading on inside the call, so this waits for the reload to end and cannot
    // pass beforehand.
    ASSERT_TRUE(waitUntil([&] { return !screen.feed()->isLoading(); }, testing_support::kWholeFeedMs));
    EXPECT_EQ(screen.newReleases()->count(), available);
}

// The same demo at 100 lessons, for what does not depend on the feed's size: decoding the whole
// demo is most of a sanitizer build's time here.
class ShelvesOverASmallDemoTest : public ShelvesOverTheDemoTest {
protected:
    const char* demoDirectory() const override { return TAVLIO_SMALL_FIXTURES_DIR; }
};

TEST_F(ShelvesOverASmallDemoTest, TheCompletersOpenTheLessonsCompletionsAndTheMenuShowsTheIdentity) {
    ShelvesScreenModel screen(screenEnvironment());
    EXPECT_EQ(screen.accountName(), "Mina Park");
    EXPECT_EQ(screen.accountEmail(), "mina@example.com");
    screen.appear();
    ASSERT_TRUE(waitUntil([&] { return screen.feed()->hasLoadedOnce(); }, testing_support::kSmallFeedMs));
    ASSERT_GE(screen.feed()->heroLessons().size(), 2u);
    // Takes the second hero lesson, so that code which always opened the first one would be
    // noticed.
    const LessonRef lesson = screen.feed()->heroLessons()[1];
    QSignalSpy presented(&screen, &ShelvesScreenModel::presentedLessonChanged);
    screen.openCompletions(QString::fromStdString(lesson->id));
    EXPECT_EQ(presented.count(), 1);
    EXPECT_EQ(screen.presentedLessonId().toStdString(), lesson->id);
    EXPECT_EQ(screen.presentedLessonTitle().toStdString(), lesson->displayTitle());
    ASSERT_EQ(tracker->events.size(), 1u);
    EXPECT_EQ(tracker->events[0].action, "shelves_completions_tapped");
    EXPECT_EQ(tracker->events[0].object, Track::TrackObject::application);
    EXPECT_EQ(tracker->events[0].properties.at("lesson_id"), JSONValue(lesson->id));
    screen.dismissCompletions();
    EXPECT_TRUE(screen.presentedLessonId().isEmpty());
    // An id the feed does not know opens nothing and is not tracked: the event count stays at the
    // one from the real lesson.
    screen.openCompletions("no-such-lesson");
    EXPECT_TRUE(screen.presentedLessonId().isEmpty());
    EXPECT_EQ(tracker->events.size(), 1u);

    // A new screen is built after the identity is emptied, so the check does not depend on whether
    // an existing screen would notice the change.
    identity = {std::nullopt, std::nullopt, std::nullopt};
    ShelvesScreenModel anonymous(screenEnvironment());
    EXPECT_FALSE(anonymous.hasAccountName());
    EXPECT_FALSE(anonymous.hasAccountEmail());
    anonymous.signOut();
    EXPECT_EQ(signOuts, 1);
}

TEST_F(FeedModelTest, SeeMoreShowsWhileRowsRemainCountingRowsNotLessons) {
    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> groups;  // one lesson each, its video group
        int rowsBefore;
        bool seeMoreBefore;
        int rowsAfterTap;  // after one "See more", when it shows
    };
    const std::optional<std::string> none;
    // A stack takes one row. Seven lessons with two parts of one video fill exactly six rows, so
    // nothing is left to reveal; eight such lessons make seven rows, and one tap shows the last.
    // With thirteen rows a tap shows twelve and one remains.
    const std::vector<Case> cases = {
        {"exactly six rows", {none, none, none, none, none, none}, 6, false, 0},
        {"seven rows", {none, none, none, none, none, none, none}, 6, true, 7},
        {"seven lessons, two parts of one video: six rows", {"g", "g", none, none, none, none, none}, 6, false, 0},
        {"eight lessons, two parts of one video: seven rows", {none, "g", "g", none, none, none, none, none}, 6,
         true, 7},
        {"twelve rows", std::vector<std::optional<std::string>>(12, none), 6, true, 12},
        {"thirteen rows", std::vector<std::optional<std::string>>(13, none), 6, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingTracker tracker;
        std::vector<TutorLesson> lessons;
        std::vector<std::string> fresh;
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            lessons.push_back(makeLesson({"n" + std::to_string(i), false, c.groups[i]}));
            fresh.push_back(lessons.back().id);
        }
        ShelvesScreenModel::Environment e;
        e.feed = environment();
        ShelvesScreenModel screen(e);
        QAbstractItemModelTester tester(screen.newReleases(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The response goes straight to the feed model, so the rows are there when the call
        // returns and no request or wait is needed.
        screen.feed()->bootstrap(feedOf(lessons, shelvesOf({}, fresh, {})));
        EXPECT_EQ(screen.newReleases()->count(), c.rowsBefore);
        EXPECT_EQ(screen.newReleases()->canRevealMore(), c.seeMoreBefore);
        // Where nothing can be revealed the expected count after a tap is a mere filler of 0, so
        // the case ends here.
        if (!c.seeMoreBefore) continue;
        screen.revealMoreNewReleases();
        EXPECT_EQ(screen.newReleases()->count(), c.rowsAfterTap);
        // True just for the thirteen rows. Lessons are counted here instead of rows, which comes
        // to the same in that case because none of its lessons share a group.
        EXPECT_EQ(screen.newReleases()->canRevealMore(), int(c.groups.size()) > 12 && c.rowsAfterTap == 12);
        ASSERT_EQ(tracker->events.size(), 1u);
        // What is tracked is how many rows may now show, not how many do: with seven rows on the
        // shelf it is still 12.
        EXPECT_EQ(tracker->events[0].properties.at("revealed_count"), JSONValue(12));
    }
}

TEST_F(FeedModelTest, StoredSelectionsAndSeenLessonsOfTheWrongFormAreSetAsideNotTrusted) {
    // The defaults file as another version, or a person, may have left it.
    struct Case {
        const char* name;
        const char* file;
    };
    // One wrong entry spoils its whole value: next to a number, the valid "beginner" and the valid
    // id "a" are set aside too, so nothing is half read. The last case is a file that cannot be
    // parsed at all.
    const std::vector<Case> cases = {
        {"numbers", R"({"feedFilterSelections": 5, "seenFeedLessonIds": 7})"},
        {"a list for the selections, a map for the seen ids",
         R"({"feedFilterSelections": ["level", "beginner"], "seenFeedLessonIds": {"a": "b"}})"},
        {"one value that is no text",
         R"({"feedFilterSelections": {"level": "beginner", "type": 3}, "seenFeedLessonIds": ["a", 2]})"},
        {"nested lists", R"({"feedFilterSelections": {"level": ["beginner"]}, "seenFeedLessonIds": [["a"]]})"},
        {"texts", R"({"feedFilterSelections": "level=beginner", "seenFeedLessonIds": "a"})"},
        {"data", R"({"feedFilterSelections": {"$data": "AAAA"}, "seenFeedLessonIds": {"$data": "AAAA"}})"},
        {"booleans", R"({"feedFilterSelections": true, "seenFeedLessonIds": false})"},
        {"a file that is not JSON", "{feedFilterSelections: "},
    };
    LessonsFeedResponse feed = feedOf(makeLessons({{"a"}, {"b"}}), shelvesOf({"a"}, {"b"}, {}));
    feed.filters = {FeedFilterDefinition{"level", "Level", "all", {{"all", "All"}, {"beginner", "Beginner"}}}};
    feed.orderings = {{"level=beginner", {"b"}}, {"level=all", {"a", "b"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("defaults.json");
        {
            QFile file(path);
            // The scope around this file closes it, which writes out its contents, before the
            // defaults read the same path.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        ConsoleCapture console;
        UserDefaults stored(path.toStdString());
        FeedViewModel model(environment(&stored));
        model.bootstrap(feed);
        EXPECT_TRUE(model.selections().empty());
        // The two orderings differ so that a leaked selection would show: "level=beginner" would
        // give only "b", while the default gives "a" and "b".
        EXPECT_EQ(model.selectionKey(), "level=all");
        EXPECT_EQ(ids(model.orderedLessons()), (std::vector<std::string>{"a", "b"}));
        // A seen set that cannot be read counts as none: this is the first run, nothing is new,
        // and the current lessons are stored over it.
        EXPECT_TRUE(model.newLessonIds().empty());
        EXPECT_TRUE(model.unseenLessonIds().empty());
        EXPECT_EQ(stored.stringArray(UserDefaultsKey::seenFeedLessonIds), (std::vector<std::string>{"a", "b"}));
        // Choosing again stores a dictionary the next start reads.
        model.setSelection("beginner", "level");
        // Opened while the first store still exists, so the selection must already be in the file
        // and cannot be waiting for that store to close.
        UserDefaults reopened(path.toStdString());
        FeedViewModel next(environment(&reopened));
        next.bootstrap(feed);
        EXPECT_EQ(next.selectionKey(), "level=beginner");
    }
}

TEST_F(FeedModelTest, CardsWithoutThumbnailTutorOrTagAndWithALineBreakInTheTitle) {
    // Two opposite lessons: one with neither picture, tutor nor completion, the other with a tutor
    // and a completion. Each shelf lists them in the same order, so row 0 is always the bare one
    // and row 1 the tutored one.
    TutorLesson bare = shelves_tests::withoutPicture(makeLesson({"bare"}));
    ASSERT_FALSE(bare.content.thumbnailURL()) << "the fixture has no thumbnail";
    TutorLesson tutored = makeLesson({"tutored", true, {}, "tutor-1"});
    tutored.tutor->name = "maya";
    tutored.tutor->profilePictureUrl = "";
    tutored.displayTitleWithNewlines = "One line";
    FeedViewModel model(environment());
    model.bootstrap(feedOf({bare, tutored}, shelvesOf({"bare", "tutored"}, {"bare", "tutored"}, {"bare", "tutored"},
                                                      std::map<std::string, std::string>{{"tutored", "review"}})));
    // The three lists read from the one feed model, so they are declared after it and are
    // destroyed before it.
    ShelfModel forYou(ShelfModel::Kind::ForYou, &model);
    ShelfModel fresh(ShelfModel::Kind::NewReleases, &model);
    ShelfModel recent(ShelfModel::Kind::Recent, &model);
    QAbstractItemModelTester forYouTester(&forYou, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester freshTester(&fresh, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester recentTester(&recent, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // What one role must give in row 0 and in row 1. A missing value is expected as an empty value
    // of the role's own type, such as an empty QUrl or text, and not as an invalid variant.
    struct Expect {
        int role;
        QVariant bare;
        QVariant tutored;
    };
    // The plain title turns the line break into a space, "Two Lines", while the other role keeps
    // it. The initial is the tutor's first letter as written, so "maya" gives "m". Neither lesson
    // has a completions record, which reads as a total of 0.
    const std::vector<Expect> expected = {
        {ShelfModel::role(&LessonCard::thumbnailUrl), QUrl(), QUrl("https://images.example/tutored.jpg")},
        {ShelfModel::role(&LessonCard::title), "Two Lines", "One line"},
        {ShelfModel::role(&LessonCard::titleWithNewlines), "Two\nLines", "One line"},
        {ShelfModel::role(&LessonCard::hasTutor), false, true},
        {ShelfModel::role(&LessonCard::tutorName), "", "maya"},
        {ShelfModel::role(&LessonCard::tutorPictureUrl), QUrl(), QUrl()},
        {ShelfModel::role(&LessonCard::tutorInitial), "", "m"},
        {ShelfModel::role(&LessonCard::isCompleted), false, true},
        {ShelfModel::role(&LessonCard::totalCompletions), qint64(0), qint64(0)},
        {ShelfModel::role(&LessonCard::completionsText), "0 Completions", "0 Completions"},
        {ShelfModel::role(&LessonCard::completers), QVariantList(), QVariantList()},
    };
    for (ShelfModel* shelf : {&forYou, &fresh, &recent}) {
        SCOPED_TRACE(int(shelf->kind()));
        ASSERT_EQ(shelf->count(), 2);
        for (const Expect& e : expected) {
            SCOPED_TRACE(shelf->roleNames().value(e.role).toStdString());
            EXPECT_EQ(shelf->index(0, 0).data(e.role), e.bare);
            EXPECT_EQ(shelf->index(1, 0).data(e.role), e.tutored);
        }
    }
    // Only the hero cards carry a tag, and only the lesson the layout tags.
    EXPECT_EQ(forYou.index(0, 0).data(ShelfModel::role(&LessonCard::tag)).toString(), "");
    EXPECT_EQ(forYou.index(1, 0).data(ShelfModel::role(&LessonCard::tag)).toString(), "REVIEW");
    EXPECT_EQ(fresh.index(1, 0).data(ShelfModel::role(&LessonCard::tag)).toString(), "");
}

TEST(ShelfModelTest, TheCountTextIsOneTextThatNamesTheCount) {
    struct Case {
        std::int64_t total;
        QString text;
    };
    // Only 1 takes the singular, zero takes the plural, and 1234 is written without a thousands
    // separator.
    const std::vector<Case> cases = {
        {0, "0 Completions"},
        {1, "1 Completion"},
        {2, "2 Completions"},
        {1234, "1234 Completions"},
    };
    for (const Case& c : cases) EXPECT_EQ(completionsText(c.total), c.text) << c.total;
}

}  // namespace

}  // namespace feed_view_model_tests
