// A fixture's references to records' full fixtures: what they read as, and the errors that stop a
// broken one before any record test reads it.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "support/Decoding.hpp"

namespace contract_references_tests {
namespace {

using testing_support::ContractFixtures;
using testing_support::ContractReferenceError;
using testing_support::expandContractReferences;

// Makes the lookup from a table in memory, so the expansion tests depend on no files. A name that
// the table lacks gives nullopt, which is how the expander learns that a record has no full
// fixture.
ContractFixtures fixturesOf(std::map<std::string, std::string> texts) {
    // The map is moved into the lambda, so the returned lookup owns its texts and outlives the
    // argument. The return type is spelled out because the two returns differ in type, and
    // deduction would fail.
    return [texts = std::move(texts)](const std::string& name) -> std::optional<std::string> {
        auto found = texts.find(name);
        if (found == texts.end()) return std::nullopt;
        return found->second;
    };
}

// The entries are chosen for how they refer to each other. Tutor and Alias lead to Handles, Alias
// with nothing around the reference; Loop and Back refer to each other; Self refers to itself;
// Broken names Nowhere, which must stay out of the table. Handles, Tutor and Day end in a newline,
// to show that splicing drops it.
const ContractFixtures kFixtures = fixturesOf({
    {"Handles", "{\"site\": \"https://example.com\", \"count\": 180.0}\n"},
    {"Tutor", "{\"id\": \"t-1\",\n \"handles\": {\"$contract\": \"Handles\"}}\n"},
    {"API.Lessons.FeedConfig", "{\"page_size\": 20}"},
    {"Day", "\"2024-05-01\"\n"},
    {"Alias", "{\"$contract\": \"Handles\"}"},
    {"Loop", "{\"next\": {\"$contract\": \"Back\"}}"},
    {"Back", "{\"previous\": [{\"$contract\": \"Loop\"}]}"},
    {"Self", "{\"again\": {\"$contract\": \"Self\"}}"},
    {"Broken", "{\"inner\": {\"$contract\": \"Nowhere\"}}"},
});

// Both sides are compared as text and not as parsed JSON, so spacing and number spelling are part
// of what a case expects.
struct ExpansionCase {
    std::string name;
    std::string text;
    std::string expanded;
};

// Splicing copies characters and doesn't write the JSON anew: 180.0 doesn't become 180, and the
// line break within Tutor survives. Only the newline at the end of a referenced text goes; the
// last case shows that the outer text keeps its own.
TEST(ContractReferences, ReadAsTheReferencedTextSplicedInPlace) {
    const ExpansionCase cases[] = {
        {.name = "the referenced text as written, its number spelling kept",
         .text = R"({"a": 1, "h": {"$contract": "Handles"}, "z": [2]})",
         .expanded = R"({"a": 1, "h": {"site": "https://example.com", "count": 180.0}, "z": [2]})"},
        {.name = "space inside the reference",
         .text = "[ {\n  \"$contract\" :\t\"Handles\"\n} ]",
         .expanded = R"([ {"site": "https://example.com", "count": 180.0} ])"},
        {.name = "a referenced fixture's own references",
         .text = R"({"tutor": {"$contract": "Tutor"}})",
         .expanded = "{\"tutor\": {\"id\": \"t-1\",\n \"handles\": {\"site\": \"https://example.com\", \"count\": "
                     "180.0}}}"},
        {.name = "a namespaced record",
         .text = R"({"config":{"$contract":"API.Lessons.FeedConfig"}})",
         .expanded = R"({"config":{"page_size": 20}})"},
        {.name = "a record written as a value of another kind",
         .text = R"({"day": {"$contract": "Day"}})",
         .expanded = R"({"day": "2024-05-01"})"},
        {.name = "a whole fixture that is a reference to a reference",
         .text = R"({"$contract": "Alias"})",
         .expanded = R"({"site": "https://example.com", "count": 180.0})"},
        {.name = "the same record twice, side by side",
         .text = R"([{"$contract": "API.Lessons.FeedConfig"},{"$contract": "API.Lessons.FeedConfig"}])",
         .expanded = R"([{"page_size": 20},{"page_size": 20}])"},
        {.name = "the key's text inside strings is no reference",
         .text = R"({"note": "{\"$contract\": \"Handles\"}", "label": "$contract", "k": "\\"})",
         .expanded = R"({"note": "{\"$contract\": \"Handles\"}", "label": "$contract", "k": "\\"})"},
        {.name = "a fixture without references, byte for byte",
         .text = "{\n  \"id\" : 1.50e1 ,\"x\":null}\n",
         .expanded = "{\n  \"id\" : 1.50e1 ,\"x\":null}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expandContractReferences(c.text, kFixtures), c.expanded);
    }
}

// The whole message is compared, so a change of wording in the expander has to be made here too.
struct ErrorCase {
    std::string name;
    std::string text;
    // The record whose own full fixture the text is. Cases that don't set it pass nullopt. With
    // "Handles" here, a reference to Handles is a cycle at once, although the Handles text in the
    // table refers to nothing.
    std::optional<std::string> origin;
    std::string message;
};

TEST(ContractReferences, ABrokenReferenceSaysWhatAndWhere) {
    const ErrorCase cases[] = {
        {.name = "a record without a full fixture",
         .text = "{\n\"a\": {\"$contract\": \"Tutr\"}}",
         .message = R"(the fixture, line 2: "Tutr" is a record without a full fixture (contracts/Tutr.json))"},
        {.name = "one inside a referenced fixture",
         .text = R"({"a": {"$contract": "Broken"}})",
         .message = "the full fixture of Broken, line 1: \"Nowhere\" is a record without a full fixture "
                    "(contracts/Nowhere.json)"},
        {.name = "two fixtures that refer to each other",
         .text = R"({"a": {"$contract": "Loop"}})",
         .message = "the references form a cycle: Loop -> Back -> Loop"},
        {.name = "a fixture that refers to itself",
         .text = R"({"$contract": "Self"})",
         .message = "the references form a cycle: Self -> Self"},
        {.name = "a full fixture that refers to its own record",
         .text = R"({"handles": {"$contract": "Handles"}})",
         .origin = "Handles",
         .message = "the references form a cycle: Handles -> Handles"},
        {.name = "a further member beside the reference",
         .text = "{\"a\": {\"$contract\": \"Handles\", \"count\": 2}}",
         .message = "the fixture, line 1: \"$contract\" makes a reference only as an object's one member, naming "
                    "a record: {\"$contract\": \"TutorLesson\"}"},
        {.name = "a member before the reference",
         .text = "{\"a\": {\"count\": 2,\n \"$contract\": \"Handles\"}}",
         .message = "the fixture, line 2: \"$contract\" makes a reference only as an object's one member, naming "
                    "a record: {\"$contract\": \"TutorLesson\"}"},
        {.name = "a name that is not a string",
         .text = R"({"a": {"$contract": 7}})",
         .message = "the fixture, line 1: \"$contract\" makes a reference only as an object's one member, naming "
                    "a record: {\"$contract\": \"TutorLesson\"}"},
        {.name = "a path for a name",
         .text = R"({"a": {"$contract": "../users/user_full"}})",
         .message = "the fixture, line 1: \"$contract\" makes a reference only as an object's one member, naming "
                    "a record: {\"$contract\": \"TutorLesson\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const std::string expanded = expandContractReferences(c.text, kFixtures, c.origin);
            // Reached only when nothing was thrown. The failure shows the expanded text and isn't
            // fatal, so the remaining cases still run.
            ADD_FAILURE() << "expanded: " << expanded;
        } catch (const ContractReferenceError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// A path names a record only if the file lies directly in contracts/ and has a name before .json.
// Only that ending is removed, so the dots in API.Lessons.FeedConfig stay.
TEST(ContractReferences, AFullFixtureIsNamedByItsPath) {
    EXPECT_EQ(testing_support::contractNamed("contracts/API.Lessons.FeedConfig.json"), "API.Lessons.FeedConfig");
    EXPECT_EQ(testing_support::contractNamed("contracts/Tutor.json"), "Tutor");
    EXPECT_EQ(testing_support::contractNamed("lessons/tutor_full.json"), std::nullopt);
    EXPECT_EQ(testing_support::contractNamed("contracts/sub/Tutor.json"), std::nullopt);
    EXPECT_EQ(testing_support::contractNamed("contracts/.json"), std::nullopt);
}

// Every fixture the tests read through the support resolves its references to JSON, including
// those no test of its own reads yet. The service double serves its fixtures as they are written,
// so those hold none.
TEST(ContractReferences, EveryFixtureReadsAsJSON) {
    namespace fs = std::filesystem;
    const fs::path root(TAVLIO_FIXTURES_DIR);
    // Counts the fixtures that expand; those under service/ and those whose references fail are
    // left out.
    std::size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // The generic form has forward slashes on each platform, which the "service/" test below
        // relies on.
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        SCOPED_TRACE(relative);
        const std::string text = *testing_support::fixtureFileText(relative);
        if (relative.starts_with("service/")) {
            EXPECT_EQ(text.find("\"$contract\""), std::string::npos);
            continue;
        }
        std::string expanded;
        try {
            expanded = testing_support::expandedFixture(relative, text);
        } catch (const ContractReferenceError& error) {
            // Reports the broken fixture and goes on, so one run lists them all. There is no
            // expanded text to parse in this case.
            ADD_FAILURE() << error.what();
            continue;
        }
        EXPECT_NO_THROW(codec::parseJSON(expanded));
        ++checked;
    }
    // Without a lower bound, an empty or wrong directory would pass with nothing checked.
    EXPECT_GT(checked, 200u);
}

}  // namespace
}  // namespace contract_references_tests
