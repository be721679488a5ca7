#include "support/RecordContract.hpp"

namespace testing_support {

namespace {

using Outcome = std::optional<std::pair<std::string, std::string>>;

// Decodes text: nothing when it decodes (the record in out, if asked), else the error's kind
// name and coding-path text (the missing key appended for keyNotFound), as DecodeFailure spells
// them.
Outcome decodeOutcome(const ErasedCoding& coding, std::string_view text,
                      std::shared_ptr<const void>* out = nullptr) {
    try {
        auto record = coding.decode(text);
        if (out) *out = std::move(record);
        return std::nullopt;
    } catch (const DecodingError& error) {
        CodingPath path = error.context().codingPath;
        if (error.kind() == DecodingError::Kind::keyNotFound) path.push_back(error.key());
        return std::pair<std::string, std::string>{std::string(error.kindName()), codingPathText(path)};
    }
}

}  // namespace

std::vector<ContractMember> contractMembers(const codec::detail::RecordKeys& table, const MemberTypeFacts* types) {
    std::vector<ContractMember> members;
    for (std::size_t i = 0; i < table.members.size(); ++i) {
        const auto& known = table.members[i];
        ContractMember member;
        member.key = std::string(known.key);
        member.wire = known.wireKey;
        member.required = !types[i].optional && !known.defaulted;
        member.nullIsOwnError = types[i].acceptsNull;
        member.transient = known.transient;
        member.nullWhenAbsent = known.nullWhenAbsent;
        member.optional = types[i].optional;
        members.push_back(std::move(member));
    }
    return members;
}

void checkRecordContract(const ErasedCoding& coding, std::string_view fixturePath, ContractFixture kind) {
    SCOPED_TRACE("record contract of " + coding.name + " on " + std::string(fixturePath));
    std::optional<std::string> text = fixtureFileText(fixturePath);
    ASSERT_TRUE(text.has_value()) << "missing fixture " << fixturePath
                                  << ": every described record has a full one, every member present with a value";
    try {
        text = expandedFixture(fixturePath, *text);
    } catch (const ContractReferenceError& error) {
        FAIL() << error.what();
    }
    JSONValue json;
    try {
        json = codec::parseJSON(*text);
    } catch (const DecodingError& error) {
        FAIL() << "the fixture is not JSON: " << error.what();
    }
    std::shared_ptr<const void> decoded;
    ASSERT_EQ(decodeOutcome(coding, *text, &decoded), std::nullopt);
    const JSONValue encoded = coding.encodeToValue(decoded.get());
    std::string where;
    if (!json.isObject()) {
        // A record whose own coding gives it a value of another kind (a day as "2024-05-01") has
        // no keys to check: it decodes, and encoding gives that value back. A record with the
        // generic coding fails to decode from anything but an object.
        EXPECT_TRUE(sameJSON(encoded, json, where)) << "encoding does not give the fixture back at " << where;
        EXPECT_EQ(coding.encode(decoded.get()), encoded.serialized());
        return;
    }
    const auto members = coding.members();

    JSONValue expected = json;
    if (kind == ContractFixture::full) {
        // Nested records are held to their own full fixtures; here an absent optional inside
        // one may stand as null.
        for (auto& [key, value] : expected.asObject()) value = withoutNulls(value);
        // Every key the record writes is in the fixture, with a value other than the member's
        // default: a member left out, null or at its default would let a dropped or mistyped
        // member pass.
        const JSONValue defaults = coding.encodeDefault();
        for (const auto& member : members) {
            if (member.transient) continue;
            const JSONValue* value = json.find(member.wire);
            EXPECT_TRUE(value && !value->isNull())
                << "the full fixture lacks a value under \"" << member.wire << "\" (" << member.key << ")";
            const JSONValue* byDefault = defaults.find(member.wire);
            std::string unused;
            EXPECT_FALSE(value && byDefault && sameJSON(*value, *byDefault, unused))
                << "the full fixture holds the default of \"" << member.wire << "\" (" << byDefault->serialized()
                << "), which a dropped member would give too";
        }
    } else {
        // Keys the record does not know are ignored when decoding, so they are not written back.
        expected = withoutNulls(json);
        for (const auto& [key, value] : json.asObject()) {
            bool isMember = false;
            for (const auto& member : members) isMember = isMember || (member.wire == key && !member.transient);
            if (!isMember) expected.asObject().erase(key);
        }
        // A member written as null when absent comes back as that null.
        for (const auto& member : members) {
            const JSONValue* value = json.find(member.wire);
            if (member.nullWhenAbsent && value && value->isNull()) expected[member.wire] = JSONValue();
        }
    }
    EXPECT_TRUE(sameJSON(encoded, expected, where)) << "encoding does not give the fixture back at " << where;
    // The compact text is written straight from the record; it must be that value's text.
    EXPECT_EQ(coding.encode(decoded.get()), encoded.serialized());

    for (const auto& member : members) {
        if (member.transient) continue;
        SCOPED_TRACE("member " + member.key);
        ASSERT_TRUE(json.asObject().contains(member.wire)) << "the fixture lacks the key \"" << member.wire << "\"";
        const std::string dropped = edited(json, {member.wire}, std::nullopt);
        const std::string nulled = edited(json, {member.wire}, nullptr);
        if (member.required) {
            EXPECT_EQ(decodeOutcome(coding, dropped), (Outcome{{"keyNotFound", member.key}})) << "without " << member.wire;
            if (!member.nullIsOwnError) {
                EXPECT_EQ(decodeOutcome(coding, nulled), (Outcome{{"valueNotFound", member.key}}))
                    << "null " << member.wire;
            }
        } else {
            EXPECT_EQ(decodeOutcome(coding, dropped), std::nullopt) << "without " << member.wire;
            std::shared_ptr<const void> withoutIt;
            EXPECT_EQ(decodeOutcome(coding, nulled, &withoutIt), std::nullopt) << "null " << member.wire;
            if (member.optional && withoutIt) {
                // A null optional is absent: it is written as nothing, or as the null it came as.
                const JSONValue again = coding.encodeToValue(withoutIt.get());
                const JSONValue* value = again.find(member.wire);
                EXPECT_TRUE(!value || (member.nullWhenAbsent && value->isNull())) << "a null optional is absent";
            }
        }
    }
}

namespace {

class RecordContractTest : public testing::Test {
public:
    RecordContractTest(ErasedCoding coding, std::string fixturePath)
        : coding_(std::move(coding)), fixturePath_(std::move(fixturePath)) {}
    void TestBody() override { checkRecordContract(coding_, fixturePath_, ContractFixture::full); }

private:
    ErasedCoding coding_;
    std::string fixturePath_;
};

}  // namespace

void registerRecordContract(ErasedCoding coding) {
    std::string name = coding.name;
    for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1))
        name.replace(at, 2, ".");
    std::string fixturePath = "contracts/" + name + ".json";
    // Declared as a plain test, so that these share their suite with any TEST(RecordContract, ...).
    testing::RegisterTest("RecordContract", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [coding = std::move(coding), fixturePath = std::move(fixturePath)]() -> testing::Test* {
                              return new RecordContractTest(coding, fixturePath);
                          });
}

}  // namespace testing_support
