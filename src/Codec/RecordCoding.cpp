/*
 * Builds a record's key table once and walks it to turn the record into a JSONValue or into JSON
 * text. The constructor works out each member's snake_case key, its quoted form and its links to
 * earlier members with the same key, so the writers do no key conversion per record. Both writers
 * take table, members and codings as parallel arrays, where index i means the same member in each.
 */
#include "Codec/RecordCoding.hpp"

namespace codec::detail {

RecordKeys::RecordKeys(const MemberFacts* facts, std::size_t count) {
    members.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Member& m = members.emplace_back();
        static_cast<MemberFacts&>(m) = facts[i];
        m.wireKey = CodingKeys::convertToSnakeCaseForEncoding(m.key);
        const bool roundTrips = CodingKeys::convertFromSnakeCase(m.wireKey) == m.key;
        // A key that does not survive the round trip gets npos, a length no wire key has, so
        // matchMembers passes it over in the fast path and compares the converted key instead.
        m.exactKeyLength = roundTrips ? m.wireKey.size() : std::string_view::npos;
        writeJSONString(m.quotedWireKey, m.wireKey);
        m.quotedWireKey.push_back(':');
    }
    exactKeyLengths.reserve(count);
    wireKeyBytes.reserve(count);
    // A second pass, because the stored pointers must refer to keys in the finished list.
    for (const Member& m : members) {
        exactKeyLengths.push_back(m.exactKeyLength);
        wireKeyBytes.push_back(m.wireKey.data());
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Links run backwards to the nearest earlier member and end at count: if members 0, 2 and
        // 3 of 4 share a key, they go 3, 2, 0, 4.
        members[i].sameKeyBefore = count;
        for (std::size_t j = i; j-- > 0;)
            if (!members[j].transient && members[j].wireKey == members[i].wireKey) {
                members[i].sameKeyBefore = j;
                break;
            }
    }
}

JSONValue encodeMembers(Encoder& e, const RecordKeys& table, const void* const* members,
                        const MemberCoding* const* codings) {
    const bool snakeCase = e.keys() == KeyStyle::snakeCase;
    JSONValue::Object object;
    for (std::size_t i = 0; i < table.members.size(); ++i) {
        const RecordKeys::Member& member = table.members[i];
        const MemberCoding& coding = *codings[i];
        const bool absent = coding.absent && coding.absent(members[i]);
        if (member.transient) {
            // lives in memory only
        } else if (!absent) {
            e.pushKey(member.key);
            object.emplace(snakeCase ? member.wireKey : std::string(member.key), coding.encode(e, members[i]));
            e.pop();
        } else if (member.nullWhenAbsent) {
            object.emplace(snakeCase ? member.wireKey : std::string(member.key), JSONValue());
        }
    }
    return JSONValue(std::move(object));
}

void writeMembers(Encoder& e, const RecordKeys& table, const void* const* members, const MemberCoding* const* codings,
                  bool* written, std::string& out) {
    const std::size_t n = table.members.size();
    out.push_back('{');
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
        const RecordKeys::Member& member = table.members[i];
        const MemberCoding& coding = *codings[i];
        const bool absent = coding.absent && coding.absent(members[i]);
        bool shadowed = false;
        // Only a member that was written shadows a later one, so an absent member that was left
        // out lets the next with its key through.
        for (std::size_t j = member.sameKeyBefore; j < n && !shadowed; j = table.members[j].sameKeyBefore)
            shadowed = written[j];
        if (member.transient || shadowed || (absent && !member.nullWhenAbsent)) continue;
        written[i] = true;
        // The comma follows what was written, not i, since leading members may be skipped.
        if (!first) out.push_back(',');
        first = false;
        if (e.keys() == KeyStyle::snakeCase) {
            out += member.quotedWireKey;
        } else {
            writeJSONString(out, member.key);
            out.push_back(':');
        }
        if (absent) {
            out += "null";
            continue;
        }
        // The member's key is named only if writing its value fails.
        try {
            coding.write(e, members[i], out);
        } catch (EncodingError& error) {
            error.prependStep(CodingKey::member(std::string(member.key)));
            // Rethrows the same, altered error, so enclosing records add their steps in front.
            throw;
        }
    }
    out.push_back('}');
}

}  // namespace codec::detail
