#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

// One leaf of the catalogue's taxonomy of subjects. Display names arrive already localised
// by the service.
struct Category {
    std::string categoryId;
    std::string categoryKey;
    std::string categoryLocalizedName;
    std::optional<std::string> groupLocalizedName;
    std::string topicLocalizedName;
    std::optional<std::string> emoji;
    std::optional<std::string> iconKey;

    // Compiled-in samples for design-time previews, each also reachable by name.
    static std::vector<Category> samples();
    static Category healthyEating();
    static Category weightLoss();
    static Category bulking();
    static Category alternativeDiets();
    static Category meditationMindfulness();
    static Category yoga();
    static Category singing();
    static Category playingInstruments();
    static Category djingProducing();
    static Category slowLiving();
    static Category homesteadingFarming();
    static Category minimalism();
    static Category digitalNomad();
    static Category digitalMinimalism();
    static Category toxicFreeLiving();
};
BOOST_DESCRIBE_STRUCT(Category, (),
                      (categoryId, categoryKey, categoryLocalizedName, groupLocalizedName, topicLocalizedName, emoji,
                       iconKey))

// The taxonomy as a tree of topics, groups and categories. Topics and groups are named only
// by their display names. (Topic and Group are nested here: the bare names are too common.)
struct OrganizedCategories {
    struct Group {
        std::string localizedName;
        std::vector<Category> categories;
    };
    struct Topic {
        std::string localizedName;
        std::vector<Group> groups;
    };

    std::vector<Topic> topics;

    // Builds the tree from a flat list: categories partitioned by topic name, then by group
    // name (a category without a group is left out), input order kept inside each partition,
    // topics and groups sorted by name in code-point order after canonical composition.
    static OrganizedCategories organizing(const std::vector<Category>& categories);
    // The tree of the samples, rebuilt on every use.
    static OrganizedCategories sample();

    bool operator==(const OrganizedCategories& other) const;
};
BOOST_DESCRIBE_STRUCT(OrganizedCategories::Group, (), (localizedName, categories))
BOOST_DESCRIBE_STRUCT(OrganizedCategories::Topic, (), (localizedName, groups))
BOOST_DESCRIBE_STRUCT(OrganizedCategories, (), (topics))

template <>
struct codec::CodingTraits<OrganizedCategories::Group> {
    static constexpr std::string_view name = "Group";
};
template <>
struct codec::CodingTraits<OrganizedCategories::Topic> {
    static constexpr std::string_view name = "Topic";
};

TAVLIO_EQUATABLE(Category)
TAVLIO_EQUATABLE(OrganizedCategories::Group)
TAVLIO_EQUATABLE(OrganizedCategories::Topic)
