/*
 * Checks the category record and the tree of topics, groups and categories from three sides: JSON
 * in and out, comparing and hashing, and building the tree from a flat list with organizing().
 * JSON tests decode text and compare the re-encoded value with the parsed input. Organizing tests
 * flatten the resulting tree into indented lines, so one vector comparison covers both order and
 * nesting. Malformed input runs through a table that states the error kind and the path to the
 * failing key.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Models/Content/Categories.hpp"
#include "support/RecordTests.hpp"

namespace categories_tests {
namespace {

// The parameters run name, topic, group, but the record is filled in the order name, group, topic.
// Braced initializers are evaluated left to right, which is why "id:" + name can still read the
// name before the later std::move takes it.
Category category(std::string name, std::string topic, std::optional<std::string> group) {
    return {"id:" + name, "key", std::move(name), std::move(group), std::move(topic), std::nullopt, std::nullopt};
}

// Topics get no indent, groups two spaces and categories four, so a topic without groups shows up
// as a lone unindented line.
std::vector<std::string> names(const OrganizedCategories& tree) {
    std::vector<std::string> out;
    for (const auto& topic : tree.topics) {
        out.push_back(topic.localizedName);
        for (const auto& group : topic.groups) {
            out.push_back("  " + group.localizedName);
            for (const auto& c : group.categories) out.push_back("    " + c.categoryLocalizedName);
        }
    }
    return out;
}

TEST(Categories, DecodesTheTreeAndEncodesItBack) {
    auto tree = codec::decode<OrganizedCategories>(fixture("content/categories_tree.json"));
    ASSERT_EQ(tree.topics.size(), 2u);
    EXPECT_EQ(tree.topics[0].groups[0].categories[1].iconKey, "barbell");
    EXPECT_FALSE(tree.topics[0].groups[0].categories[0].iconKey);
    EXPECT_TRUE(tree.topics[0].groups[1].categories.empty());
    EXPECT_TRUE(tree.topics[1].groups.empty());
    // Both sides are parsed values, not text, so the fixture's whitespace plays no part in the
    // comparison.
    EXPECT_EQ(codec::encodeToValue(tree), codec::parseJSON(fixture("content/categories_tree.json")));
    EXPECT_TRUE(codec::decode<OrganizedCategories>(R"({"topics":[]})").topics.empty());
}

TEST(Categories, OptionalMembersAbsentAreNotWritten) {
    // The group is an explicit null while emoji and icon key are absent, and all three decode to
    // an empty optional. Encoding then leaves the group key out, so an explicit null does not
    // survive a round trip.
    auto c = codec::decode<Category>(R"({"category_id":"a","category_key":"k","category_localized_name":"A",
                                         "topic_localized_name":"T","group_localized_name":null})");
    EXPECT_FALSE(c.groupLocalizedName || c.emoji || c.iconKey);
    EXPECT_EQ(codec::encodeToValue(c), codec::parseJSON(R"({"category_id":"a","category_key":"k",
                                                          "category_localized_name":"A","topic_localized_name":"T"})"));
}

class CategoryDecodeFailure : public testing::TestWithParam<DecodeFailure> {};
TEST_P(CategoryDecodeFailure, NamesTheFailingKey) { expectDecodeFailure<OrganizedCategories>(GetParam()); }

// Paths use the C++ member names, not the JSON keys: localized_name is reported as localizedName.
// An absent key gives keyNotFound, a null in a required member valueNotFound. In categoryIdNumber
// the category also lacks its other keys, yet the number in category_id is what gets reported,
// since decoding stops at the first failure. The lambda turns row names into test names, so they
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryDecodeFailure,
    testing::Values(
        DecodeFailure{"topicsMissing", R"({})", "keyNotFound", "topics"},
        DecodeFailure{"topicsObject", R"({"topics":{}})", "typeMismatch", "topics"},
        DecodeFailure{"groupsMissing", R"({"topics":[{"localized_name":"T"}]})", "keyNotFound",
                      "topics → Index 0 → groups"},
        DecodeFailure{"groupNameNull", R"({"topics":[{"localized_name":"T","groups":[{"localized_name":null,
                      "categories":[]}]}]})",
                      "valueNotFound", "topics → Index 0 → groups → Index 0 → localizedName"},
        DecodeFailure{"categoryTopicMissing", R"({"topics":[{"localized_name":"T","groups":[{"localized_name":"G",
                      "categories":[{"category_id":"a","category_key":"k","category_localized_name":"A"}]}]}]})",
                      "keyNotFound", "topics → Index 0 → groups → Index 0 → categories → Index 0 → topicLocalizedName"},
        DecodeFailure{"categoryIdNumber", R"({"topics":[{"localized_name":"T","groups":[{"localized_name":"G",
                      "categories":[{"category_id":1}]}]}]})",
                      "typeMismatch", "topics → Index 0 → groups → Index 0 → categories → Index 0 → categoryId"}),
    [](const auto& info) { return info.param.name; });

TEST(Categories, EqualityAndHashCoverEveryField) {
    Category a = Category::singing();
    Category b = a;
    b.emoji = "🎶";
    EXPECT_NE(a, b);
    EXPECT_EQ(std::hash<Category>{}(a), std::hash<Category>{}(Category::singing()));
    Category composed = category("Caf\u00E9", "T", "G");
    Category decomposed = category("Cafe\u0301", "T", "G");
    // The helper derives the id from the name, so the two ids differ in bytes as well; copying one
    // over leaves the accented name as the difference under test.
    decomposed.categoryId = composed.categoryId;
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<Category>{}(composed), std::hash<Category>{}(decomposed));
    std::unordered_set<Category> set;
    for (const auto& c : Category::samples()) set.insert(c);
    // SampleTree expects 15 entries from samples(), so this holds only while no two samples
    // compare equal.
    EXPECT_EQ(set.size(), 15u);
    auto tree = OrganizedCategories::sample();
    EXPECT_EQ(std::hash<OrganizedCategories::Topic>{}(tree.topics[0]),
              std::hash<OrganizedCategories::Topic>{}(OrganizedCategories::sample().topics[0]));
}

TEST(Categories, OrganisingSortsTopicsAndGroupsByCodePoint) {
    EXPECT_TRUE(OrganizedCategories::organizing({}).topics.empty());
    auto tree = OrganizedCategories::organizing(
        {category("b1", "Beta", std::nullopt), category("a1", "Alpha", "zeta"), category("a2", "Alpha", "Omega")});
    // "Beta" has no group, so its topic appears with nothing under it and b1 is absent from the
    // tree. "Omega" precedes "zeta" because O is U+004F and z is U+007A, which puts a2 ahead of a1
    // despite the input order.
    EXPECT_EQ(names(tree), (std::vector<std::string>{"Alpha", "  Omega", "    a2", "  zeta", "    a1", "Beta"}));
    // Accented letters sort after the unaccented Latin letters, composed or not.
    auto accents = OrganizedCategories::organizing(
        {category("x", "E\u0301cole", "g"), category("y", "Zoo", "g"), category("z", "Apple", "g")});
    EXPECT_EQ(accents.topics[0].localizedName, "Apple");
    EXPECT_EQ(accents.topics[1].localizedName, "Zoo");
    // Compared as stored, this name would start with a plain E (U+0045) and sort before "Zoo" (Z
    // is U+005A). It lands last, where the composed letter (U+00C9) belongs, yet keeps its
    // decomposed spelling in the tree.
    EXPECT_EQ(accents.topics[2].localizedName, "E\u0301cole");
}

TEST(Categories, OrganisingTreatsCanonicallyEquivalentNamesAsOne) {
    // The same topic and group names, once precomposed and once decomposed, are one topic and
    // one group, named as first seen, with the categories in input order.
    auto tree = OrganizedCategories::organizing({category("first", "Caf\u00E9", "R\u00E9sum\u00E9"),
                                                 category("second", "Cafe\u0301", "Re\u0301sume\u0301"),
                                                 category("third", "Caf\u00E9", "Other")});
    EXPECT_EQ(names(tree), (std::vector<std::string>{"Caf\u00E9", "  Other", "    third", "  R\u00E9sum\u00E9",
                                                     "    first", "    second"}));
}

TEST(Categories, SampleTree) {
    EXPECT_EQ(Category::samples().size(), 15u);
    EXPECT_EQ(Category::yoga().emoji, "\U0001F9D8\u200D\u2640\uFE0F");
    EXPECT_EQ(Category::singing().iconKey, "microphone-stage");
    EXPECT_EQ(Category::healthyEating().categoryId, "wellness:nutrition:healthy_eating");
    // The leaves number 3 + 6 + 2 + 4 = 15, so no sample is lost on the way into the tree. Topics
    // and groups are sorted while categories are not, as "Singing" before "Playing Instruments"
    // shows.
    EXPECT_EQ(names(OrganizedCategories::sample()), (std::vector<std::string>{"Hobbies",
                                                                              "  Music Making",
                                                                              "    Singing",
                                                                              "    Playing Instruments",
                                                                              "    DJing & Producing",
                                                                              "Lifestyle",
                                                                              "  Intentional Lifestyles",
                                                                              "    Slow Living",
                                                                              "    Homesteading & Farming",
                                                                              "    Minimalism",
                                                                              "    Digital Nomad",
                                                                              "    Digital Minimalism",
                                                                              "    Toxic-free Living",
                                                                              "Wellness",
                                                                              "  Mind & Body",
                                                                              "    Meditation & Mindfulness",
                                                                              "    Yoga",
                                                                              "  Nutrition",
                                                                              "    Healthy Eating",
                                                                              "    Weight Loss",
                                                                              "    Bulking",
                                                                              "    Alternative Diets"}));
}

}  // namespace
}  // namespace categories_tests
