#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Codec/Codec.hpp"
#include "Codec/RecordCoding.hpp"
#include "Codec/Diagnostics.hpp"
#include "Codec/URLCoding.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/Decoding.hpp"

namespace diagnostics_tests {

// What the decode-failure diagnostics may print or report: never a secret, never more than an
// excerpt. (The dump's lines and texts for ordinary bodies are in CodecTests.)

namespace {

struct Session {
    std::string userId;
    Date createdAt;
    std::optional<Date> tokenExpiresAt;
};
BOOST_DESCRIBE_STRUCT(Session, (), (userId, createdAt, tokenExpiresAt))

enum class Shade { light, dark };
BOOST_DESCRIBE_ENUM(Shade, light, dark)

// One member for each kind of value the codec's own decoders refuse by quoting it, and a map,
// whose key the path of a refusal under it quotes.
struct Refusals {
    std::optional<Shade> shade;
    std::optional<Date> at;
    std::optional<URL> link;
    std::optional<std::map<std::string, Date>> stamps;
};
BOOST_DESCRIBE_STRUCT(Refusals, (), (shade, at, link, stamps))

namespace diagnostics = codec::diagnostics;

// The secret values every body below carries, one per kind of secret-named member.
const std::vector<std::string> kSecrets{"at-value-31337", "rt-value-31337", "it-value-31337",
                                        "pw-value-31337", "ak-value-31337", "nested-at-31337"};

const std::string kSecretMembers =
    R"("access_token":"at-value-31337","refresh_token":"rt-value-31337","id_token":"it-value-31337",)"
    R"("password":"pw-value-31337","api_key":"ak-value-31337")";

std::vector<std::string> sessionDump(const std::string& body) {
    return testing_support::decodingDump<Session>(body, "Session");
}

void expectNoSecret(const std::string& text) {
    for (const auto& secret : kSecrets) EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in:\n" << text;
}

TEST(DiagnosticsSecrets, NoLineOfTheDumpQuotesASecret) {
    struct Case {
        const char* name;
        std::string body;
        const char* shows;  // a line that proves the dump reached the secrets' neighbourhood
    };
    const std::vector<Case> cases{
        {"missing key: the parent is the whole body", "{" + kSecretMembers + R"(,"created_at":"2024-01-01"})",
         "🔴 Parent JSON at path:\n{\n  \"access_token\" : \"<redacted>\",\n"},
        {"corrupt date: the actual value sits beside the secrets",
         R"({"user_id":"u","created_at":"soon",)" + kSecretMembers + "}",
         "🔴 Actual value at path: Optional(\"soon\") (type: Optional<Any>)"},
        {"corrupt date under a secret-named member: its value is the secret",
         R"({"user_id":"u","created_at":"2024-01-01","token_expires_at":"at-value-31337"})",
         "🔴 Actual value at path: Optional(\"<redacted>\") (type: Optional<Any>)"},
        {"date-like members that name a secret, and dates inside a secret member",
         R"({"user_id":5,"created_at":"2024-01-01","token_updated_at":"rt-value-31337",)"
         R"("auth_token":{"created_at":"nested-at-31337"},"sessions":[{"password_updated_at":"pw-value-31337"}]})",
         "🔴   token_updated_at = \"<redacted>\""},
        {"a date-like member holding an object with secrets",
         R"({"user_id":5,"created_at":"2024-01-01","updated":{"id_token":"it-value-31337","n":1}})",
         R"(🔴   updated = "{"id_token":"<redacted>","n":1}")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = sessionDump(c.body);
        bool shown = false;
        for (const auto& line : lines) {
            expectNoSecret(line);
            shown = shown || line.rfind(c.shows, 0) == 0;
        }
        EXPECT_TRUE(shown) << "no line starts with " << c.shows;
        expectNoSecret(diagnostics::redactedPrettyBody(c.body));
    }
}

TEST(DiagnosticsSecrets, ACorruptValueUnderASecretMemberIsMaskedInTheErrorsOwnWords) {
    const auto lines = sessionDump(R"({"user_id":"u","created_at":"2024-01-01","token_expires_at":"at-value-31337"})");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "🔴 Description: Unable to parse date string: <redacted>"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "🔴 Full Path: tokenExpiresAt"), lines.end());

    // So is one too long to quote whole, of which the error's words hold only an excerpt.
    std::string secret;
    while (secret.size() < 2 * diagnostics::kExcerptBytes) secret += "at-value-31337 ";
    const auto longLines =
        sessionDump(R"({"user_id":"u","created_at":"2024-01-01","token_expires_at":")" + secret + "\"}");
    EXPECT_NE(std::find(longLines.begin(), longLines.end(), "🔴 Description: Unable to parse date string: <redacted>"),
              longLines.end());
    for (const auto& line : longLines) expectNoSecret(line);
}

// A map's key too long to quote whole is quoted by its excerpt wherever the path is written. The
// console masks a registered secret only whole, so the cut is made after it is masked; and the
// value under a long key that names a secret is still masked, the key being told by all of it.
TEST(DiagnosticsSecrets, AKeyQuotedAsAnExcerptShowsNoPartOfASecret) {
    constexpr std::size_t kBound = diagnostics::kExcerptBytes + 256;  // an excerpt and its heading
    const auto texts = [](const std::string& body) {
        std::vector<std::string> all;
        try {
            (void)codec::decode<Refusals>(body);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            all = diagnostics::decodingErrorLines(error, "Refusals", body);
            all.push_back(error.debugDescription());
            all.push_back(diagnostics::codingPathText(error));
        }
        return all;
    };

    const RegisteredSecret secret("diagnostics_tests", "rg-secret-31337-rg-secret-31337");
    // Raw, the secret would straddle the excerpt's edge.
    for (std::size_t pad = diagnostics::kExcerptBytes - 80; pad < diagnostics::kExcerptBytes + 20; pad += 3) {
        const std::string key = std::string(pad, 'k') + secret.value + std::string(diagnostics::kExcerptBytes, 'k');
        for (const auto& text : texts(R"({"stamps":{")" + key + R"(":1}})")) {
            EXPECT_LE(text.size(), kBound) << pad;
            EXPECT_EQ(Console::redact(text).find("rg-s"), std::string::npos) << pad;  // as the console prints it
        }
    }

    const std::string named = std::string(2 * diagnostics::kExcerptBytes, 'k') + "_token";
    const auto lines =
        testing_support::decodingDump<Refusals>(R"({"stamps":{")" + named + R"(":"at-value-31337"}})", "Refusals");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "🔴 Description: Unable to parse date string: <redacted>"),
              lines.end());
    for (const auto& line : lines) {
        EXPECT_LE(line.size(), kBound);
        EXPECT_EQ(line.find("at-value-31337"), std::string::npos) << line.substr(0, 200);
    }
}

// A long text is masked only as far as its excerpt shows it, yet what shows is the start of the
// text masked whole: no part of a secret, wherever the cut falls, whether the text holds one
// secret or is made of them; and the marker names the size of the text as it came.
TEST(DiagnosticsSecrets, AMaskedExcerptIsTheStartOfTheWholeTextMasked) {
    const RegisteredSecret secret("diagnostics_tests", "rg-masked-2718-rg");
    const std::string pad(diagnostics::kExcerptBytes, 'x');
    std::string repeated;
    while (repeated.size() < (1u << 20)) repeated += secret.value + (repeated.size() % 3 ? "-" : "");
    for (std::size_t at = diagnostics::kExcerptBytes - 80; at < diagnostics::kExcerptBytes + 20; at += 3) {
        SCOPED_TRACE(at);
        for (const std::string& text : {pad.substr(0, at) + secret.value + pad, pad.substr(0, at % 40) + repeated,
                                        std::string(at, 'y') + secret.value + secret.value + pad}) {
            const std::string shown = diagnostics::maskedExcerpt(text);
            EXPECT_LE(shown.size(), diagnostics::kExcerptBytes);
            EXPECT_EQ(shown.find("rg-m"), std::string::npos);
            const std::string marker = " of " + std::to_string(text.size()) + " bytes)";
            ASSERT_TRUE(shown.ends_with(marker)) << shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 80));
            const std::string kept = shown.substr(0, shown.rfind("\n\u2026 (first "));
            EXPECT_TRUE(Console::redact(text).starts_with(kept));
            // The cut stops short of a mask it would split.
            for (std::size_t n = 1; n < diagnostics::kRedacted.size(); ++n)
                EXPECT_FALSE(kept.ends_with(diagnostics::kRedacted.substr(0, n))) << kept.substr(kept.size() - 20);
            EXPECT_GE(kept.size(), diagnostics::kExcerptBytes - 64);
        }
    }
}

TEST(DiagnosticsSecrets, ReportTextsKeepTheirShapeWithSecretsRedacted) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases{
        {R"({"password":"pw-value-31337","b":[1,{"api_key":"ak-value-31337"}]})",
         R"({"password":"<redacted>","b":[1,{"api_key":"<redacted>"}]})"},
        {"{\n  \"id_token\" : \"it-value-31337\"\n}", "{\n  \"id_token\" : \"<redacted>\"\n}"},
        {R"({"nothing":"secret", "spaced" : 1})", R"({"nothing":"secret", "spaced" : 1})"},  // unchanged
        {"plain words", "plain words"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(diagnostics::redactedText(c.text), c.expected);
    }
}

// A body that does not parse (cut short, or with a byte that is not UTF-8) still has members:
// the value after each quoted secret-named key goes, to its own end or the text's.
TEST(DiagnosticsSecrets, TextThatIsNotJSONLosesTheValuesOfItsSecretKeys) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"cut inside a secret string", R"({"message":"no","password":"pw-value-31337","access_token":"at-val)",
         R"({"message":"no","password":"<redacted>","access_token":"<redacted>")"},
        {"an object value, cut inside", R"({"auth_token":{"a":"nested-at-31337","b":[1,)",
         R"({"auth_token":"<redacted>")"},
        {"an object value, whole, then more", R"({"auth_token":{"a":"}","b":["]"]},"n":1,"x)",
         R"({"auth_token":"<redacted>","n":1,"x)"},
        {"an array value", R"(["tokens":["at-value-31337","rt-value-31337"],"n":1)", R"(["tokens":"<redacted>","n":1)"},
        {"a bare word", R"({"api_key": ak-value-31337, "n":1)", R"({"api_key": "<redacted>", "n":1)"},
        {"escaped quotes inside the value", R"({"id_token":"it-\"value-31337\"\\","n":2)",
         R"({"id_token":"<redacted>","n":2)"},
        {"spaces and line breaks around the colon", "{\n  \"refresh_token\" :\n  \"rt-value-31337\"\n, \"n\": 1",
         "{\n  \"refresh_token\" :\n  \"<redacted>\"\n, \"n\": 1"},
        {"a key in any case", R"({"Authorization":"Bearer it-value-31337")", R"({"Authorization":"<redacted>")"},
        {"a value that names a secret is no key", R"({"kind":"password","next":"token")",
         R"({"kind":"password","next":"token")"},
        {"a key without a value yet", R"({"n":1,"password":)", R"({"n":1,"password":)"},
        {"a key cut inside itself", R"({"n":1,"passw)", R"({"n":1,"passw)"},
        {"plain text", "Service Unavailable", "Service Unavailable"},
        {"already redacted", R"({"password":"<redacted>","n)", R"({"password":"<redacted>","n)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diagnostics::redactingQuotedSecrets(c.text), c.expected);
        expectNoSecret(diagnostics::redactedPrettyBody(c.text));
        expectNoSecret(diagnostics::redactedText(c.text));
    }
    // With one byte that is not UTF-8, the rest is read as the JSON it is.
    EXPECT_EQ(diagnostics::redactedPrettyBody("{\"password\":\"pw-value-31337\",\"m\":\"caf\xe9\"}"),
              "{\n  \"m\" : \"caf\uFFFD\",\n  \"password\" : \"<redacted>\"\n}");
    EXPECT_EQ(diagnostics::redactedPrettyBody("{\"m\":1,\"api_key\":\"ak-value-31337\xff\"}"),
              "{\n  \"api_key\" : \"<redacted>\",\n  \"m\" : 1\n}");
}

// The bodies are read from the parsed document without building a value tree; what is printed
// must still be exactly what the value tree prints.
TEST(DiagnosticsSecrets, RedactedBodyIsTheValueTreesRedactedPrettyText) {
    const std::vector<std::string> bodies{
        R"({"b":1,"a":[true,null,-2,18446744073709551615,2.5,1e300,-0.0,"x\"\\\n\u0001é"],"c":{},"d":[],"e":[[]]})",
        R"({"dup":1,"dup":2,"z":{"y":{"x":[{"token":"t1","keep":"k"}]}}})",
        R"([{"Authorization":"Bearer x"},{"secretAnswer":{"deep":1}},"tail"])",
        R"({"":"empty key","émoji 🙂":"ü"})",
        R"([])",
        R"({})",
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_EQ(diagnostics::redactedPrettyBody(body), codec::parseJSON(body).redactingSecrets().prettySerialized());
    }
}

// ---------------------------------------------------------------------------------------------
// Bounds

std::string bigObject(std::size_t members) {
    std::string body = "{";
    for (std::size_t i = 0; i < members; ++i) {
        if (i) body += ',';
        body += "\"member_" + std::to_string(i) + "\":\"" + std::string(40, 'v') + "\"";
    }
    return body + "}";
}

bool validUTF8(const std::string& text) { return diagnostics::lossyUTF8(text) == text; }

TEST(DiagnosticsBounds, APrintedOrReportedTextIsAnExcerptThatNamesTheFullSize) {
    const std::string body = bigObject(20000);  // about 1.1 MB
    const std::string full = codec::parseJSON(body).prettySerialized();
    const std::string text = diagnostics::redactedPrettyBody(body);
    EXPECT_LE(text.size(), diagnostics::kExcerptBytes);
    const std::string marker = " of " + std::to_string(full.size()) + " bytes)";
    ASSERT_GE(text.size(), marker.size());
    EXPECT_EQ(text.substr(text.size() - marker.size()), marker);
    EXPECT_EQ(full.rfind(text.substr(0, text.find("\n\u2026 (first ")), 0), 0u);  // the start of the whole text

    // The dump: a parent excerpt, and a date listing that counts what it leaves out.
    std::string dated = "{";
    for (int i = 0; i < 3000; ++i) dated += "\"created_at_" + std::to_string(i) + "\":\"2024-01-01T00:00:00Z\",";
    dated += R"("user_id":"u",)" + body.substr(1);
    const auto lines = sessionDump(dated);  // created_at is missing: the parent is the whole body
    std::size_t printed = 0;
    for (const auto& line : lines) printed += line.size();
    EXPECT_LT(printed, 3 * diagnostics::kExcerptBytes);
    EXPECT_EQ(lines.back(), "🔴 =====================================");
    const auto& more = lines[lines.size() - 2];
    EXPECT_EQ(more.rfind("🔴   \u2026 ", 0), 0u) << more;
    EXPECT_NE(more.find(" more date fields not shown"), std::string::npos) << more;
}

// A date-like member's value too long to list whole is listed by its excerpt on a line within an
// excerpt, whose marker names the size of the value, not of the line: a refused date's string,
// or a list quoted as compact JSON.
TEST(DiagnosticsBounds, AListedDateTooLongToShowNamesTheSizeOfItsValue) {
    struct Case {
        const char* name;
        std::string member;
        std::string json;   // the member's value in the body
        std::string shown;  // the value as the listing writes it whole
        bool refused;       // the failure is this value's, or a missing user_id
    };
    const std::string refused(1'000'000, 'x');
    std::string list = "[";
    while (list.size() < 1'000'000) list += "\"2024-01-01\",";
    list.back() = ']';
    for (const Case& c : std::vector<Case>{
             {"a refused date", "created_at", '"' + refused + '"', refused, true},
             {"a list under a date-like key", "updated", list, list, false},
         }) {
        SCOPED_TRACE(c.name);
        const std::string body = c.refused ? R"({"user_id":"u","created_at":)" + c.json + "}"
                                           : R"({"created_at":"2024-01-01","updated":)" + c.json + "}";
        const auto lines = sessionDump(body);
        const std::string head = "🔴   " + c.member + " = \"";
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(head); });
        ASSERT_NE(line, lines.end());
        EXPECT_LE(line->size(), diagnostics::kExcerptBytes);
        const std::string marker = " of " + std::to_string(c.shown.size()) + " bytes)\"";
        EXPECT_TRUE(line->ends_with(marker)) << line->substr(line->size() - std::min<std::size_t>(line->size(), 80));
        const std::size_t cut = line->rfind("\n\u2026 (first ");
        ASSERT_NE(cut, std::string::npos);
        const std::string kept = line->substr(head.size(), cut - head.size());
        EXPECT_GE(kept.size(), diagnostics::kExcerptBytes - 100);
        EXPECT_TRUE(c.shown.starts_with(kept));
    }
}

TEST(DiagnosticsBounds, TheCutIsMadeInTheRedactedTextSoNoPartOfASecretShows) {
    // Raw, the secret would straddle the excerpt's edge.
    for (std::size_t pad = diagnostics::kExcerptBytes - 80; pad < diagnostics::kExcerptBytes + 20; pad += 7) {
        const std::string body = R"({"a":")" + std::string(pad, 'x') +
                                 R"(","password":"pw-value-31337-pw-value-31337","z":")" +
                                 std::string(diagnostics::kExcerptBytes, 'z') + "\"}";
        const std::string text = diagnostics::redactedPrettyBody(body);
        EXPECT_EQ(text.find("pw-value"), std::string::npos) << pad;
        EXPECT_EQ(text.find("pw-v"), std::string::npos) << pad;
    }
}

TEST(DiagnosticsBounds, AnExcerptNeverSplitsACharacter) {
    for (std::size_t offset = 0; offset < 4; ++offset) {
        const std::string text = std::string(offset, 'a') + [] {
            std::string s;
            for (int i = 0; i < 10000; ++i) s += "가🙂";
            return s;
        }();
        const std::string cut = diagnostics::excerpt(text, 1000);
        EXPECT_LE(cut.size(), 1000u);
        EXPECT_TRUE(validUTF8(cut)) << offset;
        EXPECT_NE(cut.find(" of " + std::to_string(text.size()) + " bytes)"), std::string::npos);
    }
    EXPECT_EQ(diagnostics::excerpt("short", 1000), "short");
}

TEST(DiagnosticsBounds, ABodyTooLargeToParseIsShownByItsSizeOnly) {
    const std::string body = bigObject(90000) + std::string(200, ' ');  // past 4 MiB
    ASSERT_GT(body.size(), diagnostics::kMaxInspectedBytes);
    const std::string size = std::to_string(body.size());
    EXPECT_EQ(diagnostics::redactedPrettyBody(body), "(" + size + " bytes, too large to show)");
    EXPECT_EQ(diagnostics::redactedText(body), "(" + size + " bytes, too large to show)");
    const auto lines = sessionDump(body);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "🔴 ===== DECODING ERROR DETAILS =====", "🔴 Type being decoded: Session",
                         "🔴 Error Type: keyNotFound", "🔴 Missing Key: userId", "🔴 Parent Path: (root)",
                         lines.size() > 5 ? lines[5] : std::string(),  // the decoder's own words
                         "🔴 Response body: " + size + " bytes, too large to inspect",
                         "🔴 ===== ALL DATE FIELDS IN JSON =====", "🔴 ====================================="}));
}

// The service's value a decoder refuses may be megabytes: the error quotes an excerpt of it after
// its usual words, and so does the console dump. So may a map's key, which the error's path
// quotes when a value under it is refused. A registered secret in such a text shows nowhere,
// wherever the excerpt's cut falls in it.
TEST(DiagnosticsBounds, AValueADecoderRefusesIsQuotedAsAnExcerpt) {
    using testing_support::QuotedIn;
    const RegisteredSecret secret("diagnostics_tests", "rg-refusal-9137-");
    const auto text = [](const std::string& value) { return '"' + value + '"'; };
    struct Case {
        const char* member;
        std::function<std::string(const std::string& value)> json;  // the member's value in the body
        const char* before;
        std::string prefix = "";  // what the service's text must start with to be refused
        QuotedIn where = QuotedIn::description;
    };
    for (const Case& c : std::vector<Case>{
             {"shade", text, "Cannot initialize Shade from invalid String value "},
             {"at", text, "Unable to parse date string: "},
             {"link", text, "Invalid URL string: ", "https://a b/"},
             {"stamps", [&](const std::string& value) { return "{" + text(value) + ":1}"; }, "stamps \u2192 ", "",
              QuotedIn::path},
         }) {
        SCOPED_TRACE(c.member);
        const auto check = [&](const std::string& value, std::string_view hidden) {
            testing_support::expectQuotedAsAnExcerpt<Refusals>(
                std::string(R"({")") + c.member + R"(":)" + c.json(value) + "}", c.before, value, c.where, hidden);
        };
        check(c.prefix + std::string(100'000, 'x'), {});
        for (std::size_t at = diagnostics::kExcerptBytes - 80; at < diagnostics::kExcerptBytes; at += 5) {
            SCOPED_TRACE(at);
            check(c.prefix + std::string(at - c.prefix.size(), 'x') + secret.value +
                      std::string(diagnostics::kExcerptBytes, 'x'),
                  secret.value);
        }
    }
}

// A rejected answer's texts are those of the value its body parses to, found without building
// it; a body larger than the diagnostics inspect is not read at all.
TEST(DiagnosticsBounds, TopLevelTextsAreTheParsedValuesAndALargeBodyIsNotRead) {
    using Texts = std::vector<std::optional<std::string>>;
    const auto textsOf = [](std::string_view body) {
        return diagnostics::topLevelTexts(body, {"message", "error_code", "display_message"});
    };
    struct Case {
        const char* name;
        std::string body;
        Texts expected;
    };
    const Texts none{std::nullopt, std::nullopt, std::nullopt};
    const std::vector<Case> cases{
        {"all three", R"({"display_message":"Try again","message":"bad","error_code":"x"})", {"bad", "x", "Try again"}},
        {"not text",
         R"({"message":42,"error_code":null,"display_message":"shown"})",
         {std::nullopt, std::nullopt, "shown"}},
        {"the first of repeated keys",
         R"({"message":"first","message":"second"})",
         {"first", std::nullopt, std::nullopt}},
        {"an escaped key and text",
         R"({"mess\u0061ge":"caf\u00e9 \"q\"\n"})",
         {"caf\u00e9 \"q\"\n", std::nullopt, std::nullopt}},
        {"only at the top", R"({"error":{"message":"nested"}})", none},
        {"an array", R"([{"message":"x"}])", none},
        {"a bare text", R"("message")", none},
        {"plain text", "Service Unavailable", none},
        {"empty", "", none},
        {"cut short", R"({"message":"m","pad":[0,0)", none},
        {"a byte that is not UTF-8", "{\"message\":\"m\",\"n\":\"\xff\"}", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Texts texts = textsOf(c.body);
        EXPECT_EQ(texts, c.expected);
        // The same as the value the body parses to.
        const auto value = codec::jsonContainer(c.body);
        const std::string_view keys[] = {"message", "error_code", "display_message"};
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const JSONValue* member = value && value->isObject() ? value->find(keys[i]) : nullptr;
            EXPECT_EQ(texts[i], member && member->isString() ? std::optional(member->asString()) : std::nullopt);
        }
    }

    // A padded body within what is inspected is read; two numbers more, and it is not.
    std::string padded = R"({"message":"m","pad":[0)";
    while (padded.size() + 4 <= diagnostics::kMaxInspectedBytes) padded += ",0";
    ASSERT_LE(padded.size() + 2, diagnostics::kMaxInspectedBytes);
    EXPECT_EQ(textsOf(padded + "]}"), (Texts{"m", std::nullopt, std::nullopt}));
    EXPECT_EQ(textsOf(padded + ",0,0]}"), none);
}

// Whatever stores a readable body may pass it through the redaction again (an error that keeps
// it, a report that receives it): nothing changes the second time.
TEST(DiagnosticsBounds, TheReadableBodyIsAFixedPoint) {
    std::vector<std::string> bodies{
        "",
        R"({"access_token":"at-value-31337","n":[1,2.5]})",
        "Service Unavailable",
        std::string("bad \xff byte"),
        R"({"password":"pw-value-31337","n":[1,)",
        std::string("{\"password\":\"pw-value-31337\",\"m\":\"caf\xe9\"}"),
        R"({"api_key": bare, "m":1})",
        bigObject(20000),
        bigObject(90000) + std::string(200, ' '),
        std::string(100000, 'x'),
        R"({"token":"t","z":-0.0,"n":[-0,0.0]})",
        std::string("{\"token\":\"t\xff\",\"z\":-0.0}"),
    };
    // The excerpt's cut at every place around a secret member, in a body that parses and in one
    // that does not: a cut inside the member left the redaction, applied again, to take the rest
    // of the excerpt for its value.
    for (std::size_t pad = diagnostics::kExcerptBytes - 70; pad < diagnostics::kExcerptBytes; pad += 3) {
        for (const char* end : {"\"}", "\xff\"}"}) {
            bodies.push_back(R"({"a":")" + std::string(pad, 'x') + R"(","push_tokens":{"apns":"t-31337"},"z":")" +
                             std::string(2000, 'z') + end);
        }
    }
    for (const auto& body : bodies) {
        SCOPED_TRACE(std::to_string(body.size()) + " bytes: " + body.substr(0, 40));
        const std::string once = diagnostics::redactedPrettyBody(body);
        EXPECT_EQ(diagnostics::redactedPrettyBody(once), once);
        EXPECT_EQ(diagnostics::redactedText(once), once);
    }
}

// A report text is valid UTF-8 whatever the bytes, and passing it through again changes nothing.
TEST(DiagnosticsBounds, TheReportTextIsValidUTF8AndAFixedPoint) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // empty: only the two rules are checked
    };
    const std::vector<Case> cases{
        {"a byte that is not UTF-8", "bad \xff byte", "bad \uFFFD byte"},
        {"a sequence cut short", "caf\xc3", "caf\uFFFD"},
        {"an overlong and a surrogate", "a\xc0\x80" "b\xed\xa0\x80" "c", "a\uFFFDb\uFFFDc"},
        {"JSON but for one byte, with a secret", "{\"password\": \"pw-value-31337\xff\", \"a\": 1}",
         R"({"password":"<redacted>","a":1})"},
        {"JSON but for one byte, spanning lines", "{\n\"m\": \"caf\xe9\",\n\"token\": \"at-value-31337\"\n}", ""},
        {"negative zero beside a secret", R"({"token":"t","z":-0.0,"n":[-0,0.0,-1.5e-300]})", ""},
        {"a cut body with a secret", R"({"password":"pw-value-31337","n":[1,)", R"({"password":"<redacted>","n":[1,)"},
        {"a bare-word secret that leaves JSON", R"({"api_key": bare, "m":1})", R"({"api_key":"<redacted>","m":1})"},
        {"plain text", "Service Unavailable", "Service Unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string once = diagnostics::redactedText(c.text);
        if (!c.expected.empty()) {
            EXPECT_EQ(once, c.expected);
        }
        EXPECT_TRUE(validUTF8(once)) << once;
        EXPECT_EQ(diagnostics::redactedText(once), once);
        expectNoSecret(once);
    }
}

}  // namespace

}  // namespace diagnostics_tests
