#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/JSONCoders.hpp"
#include "Codec/RecordCoding.hpp"
#include "support/Decoding.hpp"

namespace json_coders_tests {

struct Reminder {
    std::int64_t minutesBefore = 0;
    bool operator==(const Reminder&) const = default;
};
BOOST_DESCRIBE_STRUCT(Reminder, (), (minutesBefore))

struct SavedPlan {
    std::string userId;
    std::string thumbnailURL;  // a capital run, which the service's rule would write "thumbnail_url"
    Date createdAt;
    std::optional<Date> lastOpenedAt;
    std::vector<Reminder> reminders;
    std::map<std::string, std::int64_t> weekdayMinutes;
    bool operator==(const SavedPlan&) const = default;
};
BOOST_DESCRIBE_STRUCT(SavedPlan, (), (userId, thumbnailURL, createdAt, lastOpenedAt, reminders, weekdayMinutes))

struct Stamped {
    Date at;
};
BOOST_DESCRIBE_STRUCT(Stamped, (), (at))

Date utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0) {
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) + hours(hour) +
           minutes(minute);
}

// The coding path text and description of the shared decoder's failure on text, or nothing when
// it decodes.
template <class T>
std::optional<std::pair<std::string, std::string>> sharedFailure(const std::string& text, std::string* kind = nullptr) {
    try {
        (void)JSONDecoder::shared().decode<T>(text);
        return std::nullopt;
    } catch (const DecodingError& error) {
        CodingPath path = error.context().codingPath;
        if (error.kind() == DecodingError::Kind::keyNotFound) path.push_back(error.key());
        if (kind) *kind = std::string(error.kindName());
        return std::pair{codingPathText(path), error.context().debugDescription};
    }
}

}  // namespace json_coders_tests

TAVLIO_CODABLE_INSTANTIATION(json_coders_tests::Reminder)
TAVLIO_CODABLE_INSTANTIATION(json_coders_tests::SavedPlan)
TAVLIO_CODABLE_INSTANTIATION(json_coders_tests::Stamped)

namespace json_coders_tests {

TEST(JSONCoders, SharedCodersAreOneEachForTheProcess) {
    EXPECT_EQ(&JSONDecoder::shared(), &JSONDecoder::shared());
    EXPECT_EQ(&JSONEncoder::shared(), &JSONEncoder::shared());
}

TEST(JSONCoders, CamelCaseRecordRoundTripsWithItsCodingKeysUnchanged) {
    const std::string text =
        R"({"userId":"u-1","thumbnailURL":"https://cdn.example.com/a.png","createdAt":"2024-05-01T09:30:00Z",)"
        R"("lastOpenedAt":"2024-05-02T00:00:00Z","reminders":[{"minutesBefore":15}],"weekdayMinutes":{"mon_am":30}})";
    const SavedPlan plan = JSONDecoder::shared().decode<SavedPlan>(text);
    EXPECT_EQ(plan.userId, "u-1");
    EXPECT_EQ(plan.thumbnailURL, "https://cdn.example.com/a.png");
    EXPECT_EQ(plan.createdAt, utc(2024, 5, 1, 9, 30));
    EXPECT_EQ(plan.lastOpenedAt, utc(2024, 5, 2));
    EXPECT_EQ(plan.reminders, std::vector<Reminder>{{15}});
    EXPECT_EQ(plan.weekdayMinutes, (std::map<std::string, std::int64_t>{{"mon_am", 30}}));

    // Written back key for key, in declaration order, as the text came.
    EXPECT_EQ(JSONEncoder::shared().encode(plan), text);
    EXPECT_EQ(JSONEncoder::shared().encodeToValue(plan), codec::parseJSON(text));
    // The service's coder of the same record converts, which the shared one must not.
    EXPECT_NE(codec::encode(plan).find("\"thumbnail_url\""), std::string::npos);
}

TEST(JSONCoders, KeysAreReadOnlyAsTheCodingKeysSpellThem) {
    // The snake_case spelling is a key the record does not know: the member is missing.
    const std::string snake =
        R"({"user_id":"u-1","thumbnailURL":"t","createdAt":"2024-05-01","reminders":[],"weekdayMinutes":{}})";
    std::string kind;
    const auto failure = sharedFailure<SavedPlan>(snake, &kind);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(kind, "keyNotFound");
    EXPECT_EQ(failure->first, "userId");
    EXPECT_EQ(failure->second, "No value associated with key \"userId\".");

    // The service's decoder reads that same text, the key converted.
    EXPECT_EQ(codec::decode<SavedPlan>(snake).userId, "u-1");
    // An absent optional is left out when written.
    const std::string written = JSONEncoder::shared().encode(JSONDecoder::shared().decode<SavedPlan>(
        R"({"userId":"u","thumbnailURL":"t","createdAt":"2024-05-01","reminders":[],"weekdayMinutes":{}})"));
    EXPECT_EQ(written, R"({"userId":"u","thumbnailURL":"t","createdAt":"2024-05-01T00:00:00Z","reminders":[],)"
                       R"("weekdayMinutes":{}})");
}

TEST(JSONCoders, DatesAreReadByTheDateRule) {
    struct Case {
        const char* json;
        std::optional<Date> date;     // nothing: fails
        const char* kind = "";        // of the failure
        const char* description = "";  // of the failure, in full
    };
    const Case cases[] = {
        {R"({"at":"2024-05-01T09:30:00Z"})", utc(2024, 5, 1, 9, 30)},
        {R"({"at":"2024-05-01T09:30:00+09:00"})", utc(2024, 5, 1, 0, 30)},
        {R"({"at":"2024-05-01"})", utc(2024, 5, 1)},
        {R"({"at":"05/01/2024"})", std::nullopt, "dataCorrupted", "Unable to parse date string: 05/01/2024"},
        // Fractional seconds are not the default form.
        {R"({"at":"2024-05-01T09:30:00.250Z"})", std::nullopt, "dataCorrupted",
         "Unable to parse date string: 2024-05-01T09:30:00.250Z"},
        // A date-time needs its time-zone designator.
        {R"({"at":"2024-05-01T09:30:00"})", std::nullopt, "dataCorrupted",
         "Unable to parse date string: 2024-05-01T09:30:00"},
        // The day form must be the whole text.
        {R"({"at":"2024-05-01 "})", std::nullopt, "dataCorrupted", "Unable to parse date string: 2024-05-01 "},
        {R"({"at":"2024-13-01"})", std::nullopt, "dataCorrupted", "Unable to parse date string: 2024-13-01"},
        {R"({"at":""})", std::nullopt, "dataCorrupted", "Unable to parse date string: "},
        {R"({"at":1714555800})", std::nullopt, "typeMismatch", "Expected to decode String but found number instead."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.date) {
            EXPECT_EQ(JSONDecoder::shared().decode<Stamped>(c.json).at, *c.date);
            continue;
        }
        std::string kind;
        const auto failure = sharedFailure<Stamped>(c.json, &kind);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(failure->first, "at");
        EXPECT_EQ(failure->second, c.description);
    }
}

TEST(JSONCoders, DatesAreWrittenAsISO8601TextInUTC) {
    const Stamped stamped{JSONDecoder::shared().decode<Stamped>(R"({"at":"2024-05-01T09:30:00+09:00"})")};
    EXPECT_EQ(JSONEncoder::shared().encode(stamped), R"({"at":"2024-05-01T00:30:00Z"})");
    EXPECT_EQ(JSONEncoder::shared().encodeToValue(stamped), codec::parseJSON(R"({"at":"2024-05-01T00:30:00Z"})"));
}

}  // namespace json_coders_tests
