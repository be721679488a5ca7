#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QUrl>

#include "Mac/Ui/DescribedListModel.hpp"

namespace described_list_model_tests {
namespace {

struct Badge {
    QString label;
    int level = 0;
};
BOOST_DESCRIBE_STRUCT(Badge, (), (label, level))

struct PersonRow {
    QString name;
    int age = 0;
    bool active = false;
    QUrl picture;
    std::vector<Badge> badges;
    std::vector<QString> nicknames;
};
BOOST_DESCRIBE_STRUCT(PersonRow, (), (name, age, active, picture, badges, nicknames))

// A list of people made from their numbers, which counts the rows it builds.
class People : public DescribedListModel<PersonRow, int> {
public:
    explicit People(int* built)
        : DescribedListModel(
              [built](const int& n) {
                  ++*built;
                  return PersonRow{QString("p%1").arg(n), n, n % 2 == 1, QUrl(QString("https://a.example/%1").arg(n)),
                                   {{"first", n}, {"second", n + 1}}, {QString("n%1").arg(n)}};
              }) {}
    using DescribedListModel::appendSources;
    using DescribedListModel::replaceSource;
    using DescribedListModel::setSources;
};

TEST(DescribedListModelTest, RolesAreTheMembersInTheirOrder) {
    int built = 0;
    People people(&built);
    const QHash<int, QByteArray> names = people.roleNames();
    ASSERT_EQ(names.size(), 6);
    const std::vector<std::pair<int, QByteArray>> expected = {
        {People::role(&PersonRow::name), "name"},       {People::role(&PersonRow::age), "age"},
        {People::role(&PersonRow::active), "active"},   {People::role(&PersonRow::picture), "picture"},
        {People::role(&PersonRow::badges), "badges"},   {People::role(&PersonRow::nicknames), "nicknames"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, Qt::UserRole + 1 + int(i));
        EXPECT_EQ(names.value(expected[i].first), expected[i].second);
    }
}

TEST(DescribedListModelTest, EachRoleAnswersItsMember) {
    int built = 0;
    People people(&built);
    QAbstractItemModelTester tester(&people, QAbstractItemModelTester::FailureReportingMode::Fatal);
    people.setSources({1, 2, 3});
    EXPECT_EQ(people.rowCount(), 3);
    const QModelIndex second = people.index(1, 0);
    EXPECT_EQ(second.data(People::role(&PersonRow::name)), QVariant(QString("p2")));
    EXPECT_EQ(second.data(People::role(&PersonRow::age)), QVariant(2));
    EXPECT_EQ(second.data(People::role(&PersonRow::active)), QVariant(false));
    EXPECT_EQ(people.index(2, 0).data(People::role(&PersonRow::active)), QVariant(true));
    EXPECT_EQ(second.data(People::role(&PersonRow::picture)), QVariant(QUrl("https://a.example/2")));
    // A described member is a map by member name; a vector a list.
    const QVariantList badges = second.data(People::role(&PersonRow::badges)).toList();
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(badges[1].toMap(), (QVariantMap{{"label", "second"}, {"level", 3}}));
    EXPECT_EQ(second.data(People::role(&PersonRow::nicknames)).toList(), QVariantList{QString("n2")});
    for (int role : {int(Qt::DisplayRole), int(Qt::UserRole), int(Qt::UserRole) + 7, -1})
        EXPECT_FALSE(second.data(role).isValid()) << role;
    EXPECT_FALSE(people.data(QModelIndex(), People::role(&PersonRow::name)).isValid());

    // Rows added and replaced keep the model's signals in order.
    people.appendSources({4, 5});
    EXPECT_EQ(people.index(4, 0).data(People::role(&PersonRow::name)), QVariant(QString("p5")));
    people.setSources({});
    EXPECT_EQ(people.rowCount(), 0);
}

TEST(DescribedListModelTest, ARowIsBuiltOnceWhenFirstAskedForAndAResetForgetsIt) {
    int built = 0;
    People people(&built);
    people.setSources({1, 2, 3});
    EXPECT_EQ(built, 0) << "nothing is built before a view asks";
    const QModelIndex second = people.index(1, 0);
    EXPECT_EQ(second.data(People::role(&PersonRow::name)).toString(), "p2");
    EXPECT_EQ(built, 1);
    EXPECT_EQ(second.data(People::role(&PersonRow::age)).toInt(), 2);
    EXPECT_EQ(built, 1) << "every member of a row comes from one build";
    people.row(0);
    EXPECT_EQ(built, 2);
    people.appendSources({4});
    people.row(0);
    people.row(1);
    EXPECT_EQ(built, 2) << "an append keeps the rows built";
    EXPECT_EQ(people.row(3).age, 4);
    EXPECT_EQ(built, 3);
    people.setSources({7, 8});
    EXPECT_EQ(people.row(0).name, "p7");
    EXPECT_EQ(built, 4) << "a reset builds again";
}

TEST(DescribedListModelTest, AReplacedSourceRebuildsOnlyItsRowAndSaysWhichRolesChanged) {
    int built = 0;
    People people(&built);
    QAbstractItemModelTester tester(&people, QAbstractItemModelTester::FailureReportingMode::Fatal);
    people.setSources({1, 2, 3});
    for (int at = 0; at < 3; ++at) people.row(at);
    ASSERT_EQ(built, 3);
    QSignalSpy changed(&people, &QAbstractItemModel::dataChanged);
    const int active = People::role(&PersonRow::active);
    people.replaceSource(1, 5, {active});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{active});
    EXPECT_EQ(built, 3) << "nothing is built before a view asks again";
    EXPECT_EQ(people.index(1, 0).data(active), QVariant(true));
    EXPECT_EQ(people.row(1).name, "p5");
    people.row(0);
    people.row(2);
    EXPECT_EQ(built, 4) << "the other rows stay built";
    EXPECT_EQ(people.sources(), (std::vector<int>{1, 5, 3}));
}

}  // namespace
}  // namespace described_list_model_tests
