/*
 * Checks two calls: one asks for a pair of upload and download addresses, the other posts a
 * recording for transcription. The transcription call builds a multipart form and sends headers of
 * its own, goes out with or without a token, and turns a bad status into an error that carries
 * just a message. Most tests set a route on the service double, run the call and compare the
 * recorded request or the resulting error. The last one drives the form builder directly, without
 * a server.
 */
#include <gtest/gtest.h>

#include <set>

#include <QRegularExpression>

#include "API/APIClientFixture.hpp"
#include "API/AnswerUploadEndpoints.hpp"
#include "API/Multipart.hpp"
#include "Config/Version.hpp"
#include "Models/Users/Language.hpp"
#include "API/ClientEnvironment.hpp"

namespace answer_upload_endpoints_tests {

using namespace api_testing;

namespace {

class AnswerUpload : public APIClientTest {
protected:
    // Returns a reference into the double's list, so read it before the next clearRequests().
    // Loops that use it clear the list before each call, or the count would be off from the second
    // pass on.
    const ServiceDouble::Request& only() {
        EXPECT_EQ(server.requests().size(), 1u);
        return server.requests().front();
    }
    // The boundary the request announced in its Content-Type.
    static QByteArray boundaryOf(const ServiceDouble::Request& request) {
        const QByteArray prefix = "multipart/form-data; boundary=";
        const QByteArray type = request.header("Content-Type");
        EXPECT_TRUE(type.startsWith(prefix)) << type.toStdString();
        return type.mid(prefix.size());
    }
    void answerTranscription(ServiceDouble::Response response) {
        server.setRoute("POST", "/lessons/transcribe-response", std::move(response));
    }
};

constexpr char kUrls[] =
    R"({"upload_url":"https://uploads.tavlio.app/a/1?sig=x","download_url":"https://cdn.tavlio.app/a/1.m4a"})";

}  // namespace

TEST_F(AnswerUpload, UploadUrlAsksForTheLessonAndSection) {
    struct Case {
        const char* name;
        QString lessonId;
        std::optional<LessonSectionType> section;
        QByteArray rawPath;
        QByteArray rawQuery;
    };
    // Paths are compared in encoded form: "a/b c" must arrive as "a%2Fb%20c", because a bare slash
    // would split the id into two path segments. The guidedInput case shows that the query carries
    // guided_input and not the enumerator's name.
    const Case cases[] = {
        {"no section: no query at all", "lesson-7", std::nullopt,
         "/lessons/weekly/lesson-7/free-response/audio-upload-url", ""},
        {"a section by its wire value", "lesson-7", LessonSectionType::guidedInput,
         "/lessons/weekly/lesson-7/free-response/audio-upload-url", "section=guided_input"},
        {"an id is one segment", "a/b c", LessonSectionType::shadowing,
         "/lessons/weekly/a%2Fb%20c/free-response/audio-upload-url", "section=shadowing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The route takes the id unencoded, while rawPath below holds it as it was sent.
        server.setRoute("POST", "/lessons/weekly/" + QString(c.lessonId) + "/free-response/audio-upload-url",
                        ServiceDouble::Response::json(kUrls));
        const auto urls = await(API::Lessons::freeResponseAudioUploadUrl(c.lessonId, c.section));
        EXPECT_EQ(urls.uploadUrl, "https://uploads.tavlio.app/a/1?sig=x");
        EXPECT_EQ(urls.downloadUrl, "https://cdn.tavlio.app/a/1.m4a");
        const auto& request = only();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.rawPath, c.rawPath);
        EXPECT_EQ(request.rawQuery, c.rawQuery);
        EXPECT_TRUE(request.body.isEmpty());
        EXPECT_EQ(request.header("Platform"), "macos");
    }
}

TEST_F(AnswerUpload, UploadUrlsNeedBothAddresses) {
    struct Case {
        const char* answer;
        const char* missing;
    };
    // Each answer holds one address, so the error has to name the other, in camel case: an answer
    // with just upload_url fails on downloadUrl.
    const Case cases[] = {{R"({"upload_url":"https://u"})", "downloadUrl"},
                          {R"({"downloadUrl":"https://d"})", "uploadUrl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        server.setRoute("POST", "/lessons/weekly/l/free-response/audio-upload-url",
                        ServiceDouble::Response::json(c.answer));
        const auto error = failure<DecodingError>(API::Lessons::freeResponseAudioUploadUrl("l", std::nullopt));
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
        EXPECT_EQ(error.key().stringValue, c.missing);
    }
}

TEST_F(AnswerUpload, TranscriptionSendsTheRecordingAsAMultipartForm) {
    // The length is given because the first byte is zero, and a constructor that looks for the
    // terminator would stop there. The 22 bytes are 2 control bytes, a line break (2),
    // --Boundary-fake (15), another line break (2) and 0xff. They show that the recording enters
    // the body unchanged, even where it looks like a boundary line.
    const QByteArray recording("\x00\x01\r\n--Boundary-fake\r\n\xff", 22);
    struct Case {
        const char* name;
        std::optional<QString> language;
        QByteArray languagePart;  // between the audio part and the closing line
        // Counts the two dashes plus the boundary: one opens the audio part, one opens the
        // language part if there is one, and one starts the closing line, which gives 2 or 3. The
        // fake line in the recording does not count, as it lacks the generated boundary.
        int boundaryLines;
    };
    // No language and an empty language differ: the first leaves the part out, the second sends a
    // part with an empty value. The Korean value goes out as UTF-8, 9 bytes for 3 characters.
    const Case cases[] = {
        {"without a language", std::nullopt, "", 2},
        {"with a language", QString("korean"), "Content-Disposition: form-data; name=\"language\"\r\n\r\nkorean\r\n",
         3},
        {"with an empty language", QString(""), "Content-Disposition: form-data; name=\"language\"\r\n\r\n\r\n", 3},
        {"with a language outside ASCII", QString("한국어"),
         "Content-Disposition: form-data; name=\"language\"\r\n\r\n" + QString("한국어").toUtf8() + "\r\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        answerTranscription(ServiceDouble::Response::json(R"({"text":"안녕하세요"})"));
        const auto result = await(API::Lessons::transcribeResponse(recording, c.language));
        EXPECT_EQ(result.text, "안녕하세요");

        const auto& request = only();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.rawPath, "/lessons/transcribe-response");
        EXPECT_TRUE(request.rawQuery.isEmpty());
        const QByteArray boundary = boundaryOf(request);
        // The pattern is an upper-case version 4 UUID: its third group starts with 4 and its
        // fourth with 8, 9, A or B.
        EXPECT_TRUE(QRegularExpression("^Boundary-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                        .match(QString::fromLatin1(boundary))
                        .hasMatch())
            << boundary.toStdString();
        QByteArray expected = "--" + boundary + "\r\n" +
                              "Content-Disposition: form-data; name=\"audio\"; filename=\"response.m4a\"\r\n" +
                              "Content-Type: audio/mp4\r\n\r\n" + recording + "\r\n";
        if (c.language) expected += "--" + boundary + "\r\n" + c.languagePart;
        expected += "--" + boundary + "--\r\n";
        EXPECT_EQ(request.body, expected);
        EXPECT_EQ(request.body.count("--" + boundary), c.boundaryLines);
    }
}

TEST_F(AnswerUpload, TranscriptionCarriesItsOwnHeaders) {
    struct Case {
        const char* name;
        std::optional<QString> token;
        bool tokenFails;
        QByteArray authorization;  // empty: no header
    };
    // A missing token is no error here, unlike in the account fetch, which gives up without one.
    const Case cases[] = {
        {"signed in", QString("id-token-abc123"), false, "Bearer id-token-abc123"},
        {"nobody signed in: sent without a token", std::nullopt, false, ""},
        {"the token request fails: sent without a token", std::nullopt, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        tokens.token = c.token;
        tokens.fail = c.tokenFails;
        answerTranscription(ServiceDouble::Response::json(R"({"text":"hi"})"));
        EXPECT_EQ(await(API::Lessons::transcribeResponse("audio", QString("english"))).text, "hi");
        const auto& request = only();
        EXPECT_EQ(request.header("Platform"), "ios");
        EXPECT_EQ(request.header("Version"), QByteArray::fromStdString(Version::current()));
        EXPECT_EQ(request.header("App-Language"), QByteArray::fromStdString(Language::appLanguage().rawValue()));
        EXPECT_FALSE(request.hasHeader("Timezone"));
        // Both checks are needed: header() gives an empty value for an absent header, so it cannot
        // tell an absent header from an empty one.
        EXPECT_EQ(request.hasHeader("Authorization"), !c.authorization.isEmpty());
        EXPECT_EQ(request.header("Authorization"), c.authorization);
    }
}

TEST_F(AnswerUpload, TranscriptionFailsOnAnyStatusOutside2xxWithTheStatusAlone) {
    struct Case {
        int status;
        QByteArray body;
    };
    // The service's own error body (a message, a display message) is never read.
    const Case cases[] = {{500, R"({"message":"boom","display_message":"Try later"})"},
                          {404, ""},
                          {401, R"({"message":"expired"})"},
                          {302, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        answerTranscription(ServiceDouble::Response::json(c.body, c.status));
        const auto error = failure<BackendError>(API::Lessons::transcribeResponse("audio", std::nullopt));
        EXPECT_EQ(error.localizedDescription(), "Transcription failed with status " + std::to_string(c.status));
        // The status appears in the message alone, so a caller cannot branch on statusCode as it
        // can after a failed account fetch.
        EXPECT_FALSE(error.statusCode.has_value());
        EXPECT_FALSE(error.displayMessage.has_value());
        EXPECT_FALSE(error.additionalData.has_value());
        EXPECT_FALSE(error.url.has_value());
    }
    EXPECT_TRUE(crash->events.empty());
}

TEST_F(AnswerUpload, TranscriptionAnswersAreDecodedStrictly) {
    // An empty text is a valid result: the key is there and holds a string.
    answerTranscription(ServiceDouble::Response::json(R"({"text":""})"));
    EXPECT_EQ(await(API::Lessons::transcribeResponse("audio", std::nullopt)).text, "");

    struct Case {
        const char* name;
        ServiceDouble::Response response;
        DecodingError::Kind kind;
    };
    // A 204 passes the status check, but zero bytes are not a JSON document, so the decode fails
    // as corrupted data. Values are not converted either: the number 5 does not become "5".
    const Case cases[] = {
        {"204 with an empty body", ServiceDouble::Response::empty(204), DecodingError::Kind::dataCorrupted},
        {"not JSON", ServiceDouble::Response::bytes("hello", "text/plain"), DecodingError::Kind::dataCorrupted},
        {"no text", ServiceDouble::Response::json(R"({"transcript":"hi"})"), DecodingError::Kind::keyNotFound},
        {"text of another type", ServiceDouble::Response::json(R"({"text":5})"), DecodingError::Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerTranscription(c.response);
        EXPECT_EQ(failure<DecodingError>(API::Lessons::transcribeResponse("audio", std::nullopt)).kind(), c.kind);
    }
}

TEST_F(AnswerUpload, ALineBreakInTheLanguageFailsBeforeAnythingIsSent) {
    answerTranscription(ServiceDouble::Response::json(R"({"text":"hi"})"));
    for (const QString& language : {QString("korean\r\nX-Injected: 1"), QString("\n"), QString("english\r")}) {
        SCOPED_TRACE(language.toStdString());
        const auto error = failure<BackendError>(API::Lessons::transcribeResponse("audio", language));
        EXPECT_NE(error.localizedDescription().find("language"), std::string::npos) << error.localizedDescription();
    }
    EXPECT_TRUE(server.requests().empty());
    // The language is checked before a token is asked for, so a refused call costs neither a token
    // request nor a network request.
    EXPECT_EQ(tokens.calls, 0);
}

TEST_F(AnswerUpload, TwoTranscriptionsNeverShareABoundary) {
    answerTranscription(ServiceDouble::Response::json(R"({"text":"hi"})"));
    // A set drops duplicates, so five entries mean five different boundaries. Requests are not
    // cleared in the loop, which is why back() is used to get the newest.
    std::set<QByteArray> boundaries;
    for (int i = 0; i < 5; ++i) {
        await(API::Lessons::transcribeResponse("audio", std::nullopt));
        boundaries.insert(boundaryOf(server.requests().back()));
    }
    EXPECT_EQ(boundaries.size(), 5u);
}

TEST_F(AnswerUpload, TransportAndServerAddressFailuresPassUnchanged) {
    answerTranscription(ServiceDouble::Response::dropped());
    // A dropped connection has no status, so the error must keep its transport type and not become
    // a "Transcription failed" message.
    failure<TransportError>(API::Lessons::transcribeResponse("audio", std::nullopt));

    // Forgets the first half of the test, so that the empty list at the end speaks for the ftp
    // address alone.
    server.clearRequests();
    APIClient::setLocalServerUrl("ftp://127.0.0.1/");
    const auto error = failure<BackendError>(API::Lessons::transcribeResponse("audio", std::nullopt));
    EXPECT_EQ(error.localizedDescription(), "bad local server url");
    EXPECT_TRUE(server.requests().empty());
}

TEST(MultipartForm, NamesAndTypesCannotBreakTheirHeaderLines) {
    APIClient::MultipartForm form(QByteArray("Boundary-X"));
    // A line break would start a new header line, and a quote would end the quoted name or file
    // name early.
    EXPECT_THROW(form.addFile("audio\r\n", "a.m4a", "audio/mp4", "x"), BackendError);
    EXPECT_THROW(form.addFile("audio", "a\".m4a", "audio/mp4", "x"), BackendError);
    EXPECT_THROW(form.addFile("audio", "a.m4a", "audio/mp4\nX: y", "x"), BackendError);
    EXPECT_THROW(form.addField("lang\"uage", "korean"), BackendError);
    // Nothing of a refused part was written.
    EXPECT_EQ(form.finished(), "--Boundary-X--\r\n");
    EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=Boundary-X");
}

}  // namespace answer_upload_endpoints_tests
