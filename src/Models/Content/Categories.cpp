/*
 * Builds a sorted tree of topics, groups and categories from a flat list, and supplies a fixed
 * sample list to try it on. organizing first partitions the input by topic, then each topic by
 * group, matching names with Records::textEqual, and hands the finished levels to sortByName,
 * which orders them by the key from composed. The sample accessors copy out of one shared list,
 * and sample feeds that same list through organizing.
 */
#include "Models/Content/Categories.hpp"

#include <algorithm>
#include <map>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

bool OrganizedCategories::operator==(const OrganizedCategories& other) const { return Records::equal(*this, other); }

namespace {

const std::vector<Category>& sampleList() {
    // Built once, on the first call, and constant from then on, so callers can share the
    // reference. The named accessors below pick entries by position: a new entry goes at the end,
    // or their indices must move with it.
    static const std::vector<Category> list{
        Category{"wellness:nutrition:healthy_eating", "wellness", "Healthy Eating", "Nutrition", "Wellness",
                 "\U0001F34E", std::nullopt},
        Category{"wellness:nutrition:weight_loss", "wellness", "Weight Loss", "Nutrition", "Wellness", "\U0001F4C9",
                 std::nullopt},
        Category{"wellness:nutrition:bulking", "wellness", "Bulking", "Nutrition", "Wellness", "\U0001F4AA",
                 std::nullopt},
        Category{"wellness:nutrition:alternative_diets", "wellness", "Alternative Diets", "Nutrition", "Wellness",
                 "\U0001F957", std::nullopt},
        Category{"wellness:mind_body:meditation_mindfulness", "wellness", "Meditation & Mindfulness", "Mind & Body",
                 "Wellness", "\U0001FAB7", std::nullopt},
        Category{"wellness:mind_body:yoga", "wellness", "Yoga", "Mind & Body", "Wellness",
                 "\U0001F9D8\u200D\u2640\uFE0F", std::nullopt},
        Category{"hobbies:music_making:singing", "hobbies", "Singing", "Music Making", "Hobbies", "\U0001F3A4",
                 "microphone-stage"},
        Category{"hobbies:music_making:playing_instruments", "hobbies", "Playing Instruments", "Music Making",
                 "Hobbies", "\U0001F3B8", "guitar"},
        Category{"hobbies:music_making:djing_producing", "hobbies", "DJing & Producing", "Music Making", "Hobbies",
                 "\U0001F3A7", "headphones"},
        Category{"lifestyle:intentional_lifestyles:slow_living", "lifestyle", "Slow Living", "Intentional Lifestyles",
                 "Lifestyle", "\U0001F305", std::nullopt},
        Category{"lifestyle:intentional_lifestyles:homesteading_farming", "lifestyle", "Homesteading & Farming",
                 "Intentional Lifestyles", "Lifestyle", "\U0001F33E", std::nullopt},
        Category{"lifestyle:intentional_lifestyles:minimalism", "lifestyle", "Minimalism", "Intentional Lifestyles",
                 "Lifestyle", "\u25FB\uFE0F", std::nullopt},
        Category{"lifestyle:intentional_lifestyles:digital_nomad", "lifestyle", "Digital Nomad",
                 "Intentional Lifestyles", "Lifestyle", "\U0001F9D1\u200D\U0001F4BB", std::nullopt},
        Category{"lifestyle:intentional_lifestyles:digital_minimalism", "lifestyle", "Digital Minimalism",
                 "Intentional Lifestyles", "Lifestyle", "\U0001F4F5", std::nullopt},
        Category{"lifestyle:intentional_lifestyles:toxic_free_living", "lifestyle", "Toxic-free Living",
                 "Intentional Lifestyles", "Lifestyle", "\U0001F33F", std::nullopt},
    };
    return list;
}

// The sort key of a name: its canonical composition, compared as UTF-8, which orders by
// code point.
std::string composed(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // When ICU cannot supply the normalizer or normalize the text, the name itself serves as the
    // key, so sorting still works but by the spelling as given.
    if (U_FAILURE(status)) return text;
    icu::UnicodeString normalized = nfc->normalize(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status)) return text;
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

// Sorts by composed name; stable, so names that compose alike keep their first-seen order.
template <class T>
void sortByName(std::vector<T>& values) {
    // Each key is computed once and stored beside its value, rather than normalizing both names
    // again at every comparison.
    std::vector<std::pair<std::string, T>> keyed;
    keyed.reserve(values.size());
    // The key is a separate string finished before the pair is constructed, so moving the value
    // into the pair does not disturb the name it was made from.
    for (auto& value : values) keyed.emplace_back(composed(value.localizedName), std::move(value));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The elements left here are moved-from; they are cleared before the sorted values move back
    // in.
    values.clear();
    for (auto& [key, value] : keyed) values.push_back(std::move(value));
}

}  // namespace

std::vector<Category> Category::samples() { return sampleList(); }

// Returns a copy, so a caller may change it without touching the shared list.
Category Category::healthyEating() { return sampleList()[0]; }
Category Category::weightLoss() { return sampleList()[1]; }
Category Category::bulking() { return sampleList()[2]; }
Category Category::alternativeDiets() { return sampleList()[3]; }
Category Category::meditationMindfulness() { return sampleList()[4]; }
Category Category::yoga() { return sampleList()[5]; }
Category Category::singing() { return sampleList()[6]; }
Category Category::playingInstruments() { return sampleList()[7]; }
Category Category::djingProducing() { return sampleList()[8]; }
Category Category::slowLiving() { return sampleList()[9]; }
Category Category::homesteadingFarming() { return sampleList()[10]; }
Category Category::minimalism() { return sampleList()[11]; }
Category Category::digitalNomad() { return sampleList()[12]; }
Category Category::digitalMinimalism() { return sampleList()[13]; }
Category Category::toxicFreeLiving() { return sampleList()[14]; }

OrganizedCategories OrganizedCategories::organizing(const std::vector<Category>& categories) {
    // Partitions in order of first appearance, keyed by canonically equivalent names (a precomposed
    // and a decomposed spelling are one topic or group, named as first seen).
    std::vector<std::pair<std::string, std::vector<const Category*>>> byTopic;
    for (const Category& category : categories) {
        // A linear search rather than a map lookup, because names match by textEqual and not byte
        // for byte. It also leaves the partitions in first-seen order, which the stable sort
        // relies on for ties.
        auto it = std::find_if(byTopic.begin(), byTopic.end(), [&](const auto& entry) {
            return Records::textEqual(entry.first, category.topicLocalizedName);
        });
        // Inserting may reallocate the vector and invalidate the old iterator, so the one returned
        // by insert replaces it before use.
        if (it == byTopic.end()) it = byTopic.insert(byTopic.end(), {category.topicLocalizedName, {}});
        // Points into the caller's list, which stays unchanged for the whole call; the category is
        // copied only when it is placed in a group.
        it->second.push_back(&category);
    }
    OrganizedCategories tree;
    for (const auto& [topicName, members] : byTopic) {
        Topic topic{topicName, {}};
        for (const Category* category : members) {
            // Skipping happens after the topic was created, so a topic whose categories all lack a
            // group still appears, with no groups.
            if (!category->groupLocalizedName) continue;
            const std::string& groupName = *category->groupLocalizedName;
            auto it = std::find_if(topic.groups.begin(), topic.groups.end(), [&](const Group& group) {
                return Records::textEqual(group.localizedName, groupName);
            });
            if (it == topic.groups.end()) it = topic.groups.insert(topic.groups.end(), Group{groupName, {}});
            it->categories.push_back(*category);
        }
        // Sorting waits until all members are placed, since the search above works on the groups
        // while they are still being added.
        sortByName(topic.groups);
        tree.topics.push_back(std::move(topic));
    }
    sortByName(tree.topics);
    return tree;
}

// In the samples, topics first appear as Wellness, Hobbies, Lifestyle and come out as Hobbies,
// Lifestyle, Wellness; within Wellness, "Mind & Body" moves ahead of "Nutrition".
OrganizedCategories OrganizedCategories::sample() { return organizing(Category::samples()); }
