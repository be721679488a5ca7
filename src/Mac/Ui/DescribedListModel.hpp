#pragma once

// A list model whose rows are described structs (BOOST_DESCRIBE_STRUCT): one role per member,
// named after it, in the members' order, so a member added to the row is a role QML can bind
// to without another line. The model holds what each row is made from (a Source) and builds a
// row the first time the view asks for any of its data, so a row that never scrolls into view
// costs nothing; a reset or a change of sources forgets the rows built.
//
// A member's value reaches QML as a QVariant: a described struct as a map by member name, a
// vector as a list, anything else as itself.

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/describe.hpp>
#include <boost/mp11.hpp>

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace described_rows {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
QVariant toVariant(const T& value) {
    if constexpr (boost::describe::has_describe_members<T>::value) {
        QVariantMap map;
        boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(
            [&](auto member) { map.insert(QString::fromLatin1(member.name), toVariant(value.*member.pointer)); });
        return map;
    } else if constexpr (IsVector<T>::value) {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const auto& element : value) list.append(toVariant(element));
        return list;
    } else {
        return QVariant::fromValue(value);
    }
}

}  // namespace described_rows

template <class Row, class Source>
class DescribedListModel : public QAbstractListModel {
    static_assert(boost::describe::has_describe_members<Row>::value, "a row is a described struct");
    using Members = boost::describe::describe_members<Row, boost::describe::mod_public>;

public:
    using Builder = std::function<Row(const Source&)>;

    static constexpr int kFirstRole = Qt::UserRole + 1;
    static constexpr int kRoleCount = int(boost::mp11::mp_size<Members>::value);

    // The role of a row's member.
    template <class T>
    static int role(T Row::*member) {
        int found = -1;
        int at = 0;
        boost::mp11::mp_for_each<Members>([&](auto described) {
            if constexpr (std::is_same_v<std::remove_cv_t<decltype(described.pointer)>, T Row::*>)
                if (described.pointer == member) found = at;
            ++at;
        });
        return found < 0 ? -1 : kFirstRole + found;
    }

    explicit DescribedListModel(Builder build, QObject* parent = nullptr)
        : QAbstractListModel(parent), build_(std::move(build)) {}

    const std::vector<Source>& sources() const { return sources_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(sources_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        const int member = role - kFirstRole;
        if (member < 0 || member >= kRoleCount) return {};
        const Row& built = row(index.row());
        QVariant value;
        int at = 0;
        boost::mp11::mp_for_each<Members>([&](auto described) {
            if (at++ == member) value = described_rows::toVariant(built.*described.pointer);
        });
        return value;
    }

    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        int at = kFirstRole;
        boost::mp11::mp_for_each<Members>([&](auto described) { names.insert(at++, QByteArray(described.name)); });
        return names;
    }

    // The row at a position, built now if it was not before.
    const Row& row(int at) const {
        std::optional<Row>& slot = rows_[std::size_t(at)];
        if (!slot) slot = build_(sources_[std::size_t(at)]);
        return *slot;
    }

protected:
    // Replaces every row.
    void setSources(std::vector<Source> sources) {
        beginResetModel();
        sources_ = std::move(sources);
        rows_.assign(sources_.size(), std::nullopt);
        endResetModel();
    }
    // Adds rows at the end; the rows built before stay as they are.
    void appendSources(std::vector<Source> more) {
        if (more.empty()) return;
        const int first = int(sources_.size());
        beginInsertRows(QModelIndex(), first, first + int(more.size()) - 1);
        for (Source& source : more) sources_.push_back(std::move(source));
        rows_.resize(sources_.size());
        endInsertRows();
    }

    // Replaces one row's source; the row is built again when next asked for. roles: the roles
    // that may change (none: any).
    void replaceSource(int at, Source source, const QList<int>& roles = {}) {
        sources_[std::size_t(at)] = std::move(source);
        rows_[std::size_t(at)].reset();
        emit dataChanged(index(at), index(at), roles);
    }

private:
    Builder build_;
    std::vector<Source> sources_;
    mutable std::vector<std::optional<Row>> rows_;
};
