/*
 * Checks the upload of a profile picture from start to end. The service asks the API for a pair of
 * addresses with POST, sends the bytes to the upload address with PUT, and only then takes the
 * picture as its own. The user variant goes on to record the download address with PATCH and
 * returns what the profile answers, while the account variant returns the download address
 * directly. One double plays both API and storage, and APIClient's static settings are pointed at
 * it before each test and put back afterwards. Failures are placed at each step to see what has
 * already changed by then.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
#include "API/BackendError.hpp"
#include "Foundation/Optional.hpp"
#include "Foundation/URLError.hpp"
#include "ImageTestSupport.hpp"
#include "support/Await.hpp"
#include "support/Decoding.hpp"
#include "support/WaitUntil.hpp"

namespace profile_picture_upload_tests {
namespace {

using testing_support::await;
using Response = ServiceDouble::Response;

// Answers with a fixed token, so the tests can tell requests that carry the sign-in from those
// that must not.
class StaticToken : public IdTokenSource {
public:
    QCoro::Task<std::optional<QString>> getIdToken() override {
        co_return std::optional<QString>(QString("id-token-xyz"));
    }
};

// Both ways of uploading, so every rule of the transfer is checked for each.
struct Variant {
    const char* name;
    const char* urlPath;  // where the pair of addresses is asked for
    // Takes the bytes by value so they can be moved on into the upload. The lambdas below capture
    // nothing and simply return the service's task, so the task does not depend on the lambda
    // staying alive.
    std::function<QCoro::Task<QUrl>(ImageService&, QByteArray)> upload;
};

const Variant kUser{"user", "/users/profile-picture/request-upload-url", [](ImageService& service, QByteArray bytes) {
                        return service.uploadProfileImage(std::move(bytes));
                    }};
const Variant kAccount{
    "account", "/account/profile-picture/request-upload-url",
    [](ImageService& service, QByteArray bytes) { return service.uploadAccountProfileImage(std::move(bytes)); }};

class ProfilePictureUploadTest : public ::testing::Test, protected testing_support::ImageServiceFixture {
protected:
    void SetUp() override {
        // These settings are static and shared by the whole process, so they have to point at the
        // double before a test sends anything.
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(server.baseUrl().toString());
        APIClient::setIdTokenSource(&token);
        service = makeService();
    }
    void TearDown() override {
        // The token source is a member of this fixture, so the static pointer to it has to be
        // cleared before the fixture goes away.
        APIClient::setIdTokenSource(nullptr);
        APIClient::setShouldUseLocalServer(false);
    }

    // The service's pair of addresses; "{{baseUrl}}" is the double.
    void offerAddresses(const Variant& variant, const QString& uploadUrl = "{{baseUrl}}/storage/avatar.jpg",
                        const QString& downloadUrl = "https://cdn.tavlio.app/avatars/new.jpg") {
        QJsonObject pair{{"upload_url", uploadUrl}, {"download_url", downloadUrl}};
        Response answer = Response::json(QJsonDocument(pair));
        // Makes the double put its own address in place of the placeholder; otherwise the service
        // would receive the braces as they are.
        answer.expandBaseUrl = true;
        server.setRoute("POST", variant.urlPath, answer);
    }

    // The profile as the service returns it after recording the picture.
    void answerProfileUpdate(std::optional<std::string> pictureUrl, int status = 200) {
        JSONValue user = codec::parseJSON(testing_support::fixture("users/user_full.json"));
        // Without an address the field is removed altogether instead of being set to null or an
        // empty string.
        if (pictureUrl) user.asObject()["profile_picture_url"] = JSONValue(*pictureUrl);
        else user.asObject().erase("profile_picture_url");
        server.setRoute("PATCH", "/users/profile-picture",
                        Response::json(QByteArray::fromStdString(user.serialized()), status));
    }

    // Returns the first match, or null if there is none. The pointer leads into the double's log,
    // so it must not be used after clearRequests(), and tests that loop have to clear the log to
    // avoid finding a request from an earlier round.
    const ServiceDouble::Request* requestTo(const QByteArray& method, const QString& path) const {
        for (const auto& request : server.requests())
            if (request.method == method && request.path == path) return &request;
        return nullptr;
    }

    // Sets a 3 × 3 blue picture, a size no upload in these tests has, so stillHasExistingPicture()
    // can tell it from a new one.
    void giveExistingPicture() {
        QImage blue(3, 3, QImage::Format_ARGB32);
        blue.fill(Qt::blue);
        service->setProfileImage(blue);
    }
    bool stillHasExistingPicture() const {
        return service->profileImage() && service->profileImage()->size() == QSize(3, 3) &&
               service->profileImage()->pixelColor(1, 1) == QColor(Qt::blue);
    }

    // Has to equal, letter for letter, the name the service writes, or savedRecord() would find
    // nothing.
    QString savedFile() const { return dataDirectory.path() + QStringLiteral("/imageserivce"); }
    // A missing file, an unreadable one and one without a JSON object all give an empty object. An
    // empty result therefore does not prove that the file exists.
    QJsonObject savedRecord() const {
        QFile file(savedFile());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    StaticToken token;
    // Declared after the token, and in the derived class, so it is destroyed before the token and
    // before the fixture's folders, server and downloader, to which it holds a plain pointer.
    std::unique_ptr<ImageService> service;
};

// Callers name the error type E and T follows from the task. An expected error comes back as a
// copy; success or another exception fails the test and gives an empty optional, which is why
// callers assert the result before reading it.
template <class E, class T>
std::optional<E> failureOf(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (const E& error) {
        // E has to be caught before std::exception, since the general handler would otherwise take
        // errors derived from it.
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "failed otherwise: " << describeError(other);
        return std::nullopt;
    }
    ADD_FAILURE() << "the upload did not fail";
    return std::nullopt;
}

TEST_F(ProfilePictureUploadTest, ThePictureGoesToStorageAsItCameAndTheProfileRecordsIt) {
    offerAddresses(kUser);
    server.setRoute("PUT", "/storage/avatar.jpg", Response::empty(200));
    answerProfileUpdate("https://cdn.tavlio.app/avatars/recorded.jpg");
    // A JPEG of 9 × 4, so that a changed format or a swapped width and height would show in the
    // checks below.
    const QByteArray jpeg = testing_support::encodedImage(QSize(9, 4), Qt::red, "JPEG");

    const QUrl result = await(service->uploadProfileImage(jpeg));

    EXPECT_EQ(result, QUrl("https://cdn.tavlio.app/avatars/recorded.jpg")) << "the profile's address, not the pair's";
    const auto* put = requestTo("PUT", "/storage/avatar.jpg");
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->body, jpeg) << "sent unchanged, never re-encoded";
    EXPECT_EQ(put->header("Content-Type"), "image/jpeg");
    for (const QByteArray name : {"Authorization", "Platform", "App-Version", "App-Language", "Timezone"})
        EXPECT_FALSE(put->hasHeader(name)) << "the storage host is not the service: " << name.constData();

    const auto* patch = requestTo("PATCH", "/users/profile-picture");
    ASSERT_NE(patch, nullptr);
    // Two addresses are at play: the pair's new.jpg is sent to the profile, and the profile's
    // answer, recorded.jpg, is what the caller gets.
    EXPECT_EQ(QJsonDocument::fromJson(patch->body).object().value("profile_picture_url").toString(),
              "https://cdn.tavlio.app/avatars/new.jpg");
    EXPECT_EQ(patch->header("Authorization"), "Bearer id-token-xyz");
    EXPECT_FALSE(requestTo("POST", kAccount.urlPath));

    ASSERT_TRUE(service->profileImage());
    EXPECT_EQ(service->profileImage()->size(), QSize(9, 4));
    // The record may reach the disk after the upload has returned, so the test waits for it before
    // decoding.
    ASSERT_TRUE(testing_support::waitUntil([&] { return savedRecord().contains("profileImageData"); }));
    // The stored text is Base64. Once decoded it has to begin with the PNG signature, although a
    // JPEG was uploaded.
    EXPECT_TRUE(
        QByteArray::fromBase64(savedRecord().value("profileImageData").toString().toLatin1()).startsWith("\x89PNG"))
        << "kept as PNG whatever came in";
}

TEST_F(ProfilePictureUploadTest, TheAccountVariantReturnsTheReadAddressAndLeavesTheProfileAlone) {
    offerAddresses(kAccount, "{{baseUrl}}/storage/avatar.jpg", "https://cdn.tavlio.app/a/b%20c.jpg?sig=1");
    server.setRoute("PUT", "/storage/avatar.jpg", Response::empty(201));
    // The account variant should never use this route. It is there so that a stray PATCH would be
    // answered like a real one and show up in the log.
    answerProfileUpdate("https://cdn.tavlio.app/unused.jpg");

    const QUrl result = await(service->uploadAccountProfileImage(testing_support::encodedImage()));

    // Compared fully encoded, because the default text form would show %20 as a space and hide a
    // change in the encoding.
    EXPECT_EQ(result.toString(QUrl::FullyEncoded), "https://cdn.tavlio.app/a/b%20c.jpg?sig=1");
    EXPECT_EQ(requestTo("PATCH", "/users/profile-picture"), nullptr);
    EXPECT_EQ(requestTo("POST", kUser.urlPath), nullptr);
    ASSERT_TRUE(service->profileImage());
    EXPECT_EQ(service->profileImage()->size(), QSize(8, 6));
}

TEST_F(ProfilePictureUploadTest, OnlyA2xxStorageAnswerCounts) {
    struct Case {
        int status;
        bool accepted;
    };
    // The rows mark both ends of the accepted range: 200 and 299 pass, 300 does not. 304 is a
    // failure here as well, since an upload has no earlier answer to fall back on.
    const Case cases[] = {{200, true},  {201, true},  {204, true},  {299, true}, {300, false},
                          {304, false}, {403, false}, {404, false}, {500, false}};
    for (const Variant& variant : {kUser, kAccount}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(variant.name) + " " + std::to_string(c.status));
            server.clearRequests();
            // Renewed in every round, because an accepted upload before it has left a 4 × 4
            // picture behind.
            giveExistingPicture();
            offerAddresses(variant);
            server.setRoute("PUT", "/storage/avatar.jpg", Response::empty(c.status));
            answerProfileUpdate("https://cdn.tavlio.app/avatars/recorded.jpg");
            auto upload = variant.upload(*service, testing_support::encodedImage(QSize(4, 4)));
            if (c.accepted) {
                EXPECT_TRUE(await(std::move(upload)).isValid());
                ASSERT_TRUE(service->profileImage());
                EXPECT_EQ(service->profileImage()->size(), QSize(4, 4));
            } else {
                const auto error = failureOf<URLError>(std::move(upload));
                ASSERT_TRUE(error);
                EXPECT_EQ(error->code(), URLError::badServerResponse);
                EXPECT_TRUE(error->userInfo().empty());
                // The old picture may be replaced only once storage has accepted the new one, so a
                // refusal leaves it in place, and the profile is not touched.
                EXPECT_TRUE(stillHasExistingPicture());
                EXPECT_EQ(requestTo("PATCH", "/users/profile-picture"), nullptr);
            }
        }
    }
}

TEST_F(ProfilePictureUploadTest, AnUnusableUploadAddressFailsBeforeAnythingIsSent) {
    // Empty, malformed and relative addresses, other schemes and a foreign host over plain http
    // all have to end in the same badURL error.
    const char* addresses[] = {"",
                               "not a url at all",
                               "/storage/relative.jpg",
                               "ftp://127.0.0.1/avatar.jpg",
                               "file:///tmp/avatar.jpg",
                               "http://storage.example.com/avatar.jpg",
                               "javascript:alert(1)"};
    for (const Variant& variant : {kUser, kAccount}) {
        for (const char* address : addresses) {
            SCOPED_TRACE(std::string(variant.name) + " '" + address + "'");
            server.clearRequests();
            offerAddresses(variant, address);
            const auto error = failureOf<URLError>(variant.upload(*service, testing_support::encodedImage()));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), URLError::badURL);
            // The POST has to happen, since its answer brings the bad address; a second request
            // would mean that the bytes were sent somewhere.
            EXPECT_EQ(server.requests().size(), 1u) << "only the request for the addresses";
            EXPECT_FALSE(service->profileImage());
        }
    }
}

TEST_F(ProfilePictureUploadTest, BytesThatAreNotAPictureAreStillUploadedAndLeaveNoPicture) {
    giveExistingPicture();
    // Waits until the old picture is on disk, so that the empty record at the end is known to come
    // from this upload and not from a file that was never written.
    ASSERT_TRUE(testing_support::waitUntil([&] { return savedRecord().contains("profileImageData"); }));
    offerAddresses(kUser);
    server.setRoute("PUT", "/storage/avatar.jpg", Response::empty(200));
    answerProfileUpdate("https://cdn.tavlio.app/avatars/recorded.jpg");

    await(service->uploadProfileImage("definitely not a jpeg"));

    ASSERT_NE(requestTo("PUT", "/storage/avatar.jpg"), nullptr);
    EXPECT_EQ(requestTo("PUT", "/storage/avatar.jpg")->body, "definitely not a jpeg");
    EXPECT_FALSE(service->profileImage());
    // Existence is checked as well, because savedRecord() is also empty when there is no file. The
    // file has to stay and lose its content.
    EXPECT_TRUE(testing_support::waitUntil([&] { return QFile::exists(savedFile()) && savedRecord().isEmpty(); }));
}

TEST_F(ProfilePictureUploadTest, AFailedProfileUpdateThrowsButKeepsTheNewPicture) {
    offerAddresses(kUser);
    server.setRoute("PUT", "/storage/avatar.jpg", Response::empty(200));
    // Storage accepts the bytes but the profile answers 500, so the upload fails at its last step,
    // after the service has already taken the new picture.
    answerProfileUpdate("https://cdn.tavlio.app/avatars/recorded.jpg", 500);

    const auto error = failureOf<BackendError>(service->uploadProfileImage(testing_support::encodedImage(QSize(5, 5))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode, ErrorStatusCode(500));
    ASSERT_TRUE(service->profileImage());
    EXPECT_EQ(service->profileImage()->size(), QSize(5, 5));
}

TEST_F(ProfilePictureUploadTest, AProfileWithoutAPictureAddressNamesWhereItWasRequired) {
    offerAddresses(kUser);
    server.setRoute("PUT", "/storage/avatar.jpg", Response::empty(200));
    // The PATCH succeeds with a profile that lacks the address, so the user variant has nothing to
    // return and raises NilError.
    answerProfileUpdate(std::nullopt);

    const auto error = failureOf<NilError>(service->uploadProfileImage(testing_support::encodedImage()));
    ASSERT_TRUE(error);
    // Function and file are searched for a part of the text, since their full form depends on the
    // compiler and the build path.
    EXPECT_NE(error->function().find("uploadProfileImage"), std::string::npos) << error->function();
    EXPECT_NE(error->file().find("ProfilePictureUpload.cpp"), std::string::npos) << error->file();
    EXPECT_GT(error->line(), 0);
    EXPECT_TRUE(service->profileImage()) << "the transfer succeeded";
}

TEST_F(ProfilePictureUploadTest, AnUnusableReadAddressFailsAfterTheTransfer) {
    for (const char* address : {"", "file:///etc/passwd", "http://cdn.example.com/a.jpg"}) {
        SCOPED_TRACE(address);
        // Cleared in each round so that the PUT found below belongs to this address and not to the
        // one before.
        server.clearRequests();
        offerAddresses(kAccount, "{{baseUrl}}/storage/avatar.jpg", address);
        server.setRoute("PUT", "/storage/avatar.jpg", Response::empty(200));
        const auto error = failureOf<URLError>(service->uploadAccountProfileImage(testing_support::encodedImage()));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), URLError::badURL);
        EXPECT_NE(requestTo("PUT", "/storage/avatar.jpg"), nullptr);
        EXPECT_TRUE(service->profileImage()) << "set before the read address is looked at";
    }
}

TEST_F(ProfilePictureUploadTest, FailuresOfTheServiceAndOfTheTransferReachTheCallerUnchanged) {
    for (const Variant& variant : {kUser, kAccount}) {
        SCOPED_TRACE(variant.name);
        server.clearRequests();
        server.setRoute("POST", variant.urlPath, Response::json(R"({"message":"Nope"})", 503));
        const auto rejected = failureOf<BackendError>(variant.upload(*service, testing_support::encodedImage()));
        ASSERT_TRUE(rejected);
        EXPECT_EQ(rejected->statusCode, ErrorStatusCode(503));
        // The refused POST is the only request: without a pair of addresses there is nowhere to
        // send the bytes.
        EXPECT_EQ(server.requests().size(), 1u);

        offerAddresses(variant);
        // Storage closes the connection without an answer. That surfaces as TransportError, unlike
        // a refusing status, which becomes URLError, and the picture stays unset because the
        // transfer never succeeded.
        server.setRoute("PUT", "/storage/avatar.jpg", Response::dropped());
        const auto dropped = failureOf<TransportError>(variant.upload(*service, testing_support::encodedImage()));
        ASSERT_TRUE(dropped);
        EXPECT_FALSE(service->profileImage());
        EXPECT_EQ(requestTo("PATCH", "/users/profile-picture"), nullptr);
    }
}

}  // namespace
}  // namespace profile_picture_upload_tests
