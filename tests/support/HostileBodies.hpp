#pragma once

// Small answers that decode into far more than they are: a list or a map of millions of empty
// records, each of which the codec builds into a record of hundreds of bytes, inside a record's
// full fixture; and a rejection whose few words sit beside megabytes of padding. Shared by the
// service client's tests and the pipeline benchmark.

#include <cstdio>
#include <string>

#include <QByteArray>

#include "Codec/Wire.hpp"
#include "support/ContractReferences.hpp"

namespace testing_support {

// count empty records, as a list or (keyed "k0000000", "k0000001", ...) as an object.
inline QByteArray emptyRecords(qsizetype count, bool keyed) {
    QByteArray text;
    text.reserve(count * (keyed ? 14 : 3) + 2);
    text += keyed ? '{' : '[';
    char key[16];
    for (qsizetype i = 0; i < count; ++i) {
        if (i) text += ',';
        if (keyed) text += QByteArray(key, std::snprintf(key, sizeof key, "\"k%07lld\":", static_cast<long long>(i)));
        text += "{}";
    }
    text += keyed ? '}' : ']';
    return text;
}

// The JSON text of a record's full fixture (tests/fixtures/contracts/<record>.json, its references
// read in) with member holding filling. Filled in as text: a generic value of millions of members
// would take gigabytes.
inline QByteArray contractFixtureWith(const std::string& record, const std::string& member, const QByteArray& filling) {
    const ContractFixtures fixtures = contractFixturesIn(std::string(TAVLIO_FIXTURES_DIR) + "/contracts");
    const std::string text = fixtures(record).value_or(std::string());  // none: the parse says so
    JSONValue value = codec::parseJSON(expandContractReferences(text, fixtures, record));
    const std::string marker = "filled-in-after";
    value[member] = JSONValue(marker);
    return QByteArray::fromStdString(value.serialized())
        .replace(QByteArray::fromStdString('"' + marker + '"'), filling);
}

// An account snapshot whose current week holds count further weeks, each of them empty.
inline QByteArray accountSnapshotOfEmptyAdditionalWeeks(qsizetype count) {
    return contractFixtureWith("AccountData", "current_week",
                               "{\"additional_weeks\":" + emptyRecords(count, false) + "}");
}

// A lessons feed of one lesson with count caption annotations, each of them empty.
inline QByteArray lessonsFeedOfOneLessonWithEmptyCaptionAnnotations(qsizetype count) {
    const QByteArray lesson = contractFixtureWith("TutorLesson", "caption_annotations", emptyRecords(count, true));
    return contractFixtureWith("API.Lessons.LessonsFeedResponse", "lessons", "[" + lesson + "]");
}

// A rejection's body of about bytes: the service's message and display message, then a list of
// pad, a JSON value ("0", "{}" or "[]") written again and again.
inline QByteArray rejectionWithPadding(qsizetype bytes, const QByteArray& pad = "0") {
    QByteArray text = R"({"message":"m","display_message":"Try again","pad":[)" + pad;
    text.reserve(bytes + pad.size() + 3);
    while (text.size() + pad.size() + 3 <= bytes) text.append(',').append(pad);
    return text + "]}";
}

}  // namespace testing_support
