/*
 * Carries the two requests of a spoken answer. The upload address is an ordinary fetch through the
 * client. Transcription takes the client's steps one by one (prepare, exchange, decode), so that
 * the status can be judged here and turned into this call's own error text.
 */
#include "API/AnswerUploadEndpoints.hpp"

#include "API/APIClient.hpp"
#include "API/Multipart.hpp"
#include "Config/Network.hpp"

QCoro::Task<FreeResponseAudioUploadUrls> API::Lessons::freeResponseAudioUploadUrl(
    QString lessonId, std::optional<LessonSectionType> section) {
    APIClient::Query query;
    // Without a section the query stays empty. The text is built from pointer and length, so it
    // need not end in a zero byte.
    if (section)
        query.add({"section", QString::fromUtf8(rawValue(*section).data(), qsizetype(rawValue(*section).size()))});
    return APIClient::fetch<FreeResponseAudioUploadUrls>(
        {.method = HTTPMethod::POST,
         .path = APIClient::path("/lessons/weekly/", lessonId, "/free-response/audio-upload-url"),
         .query = std::move(query)});
}

QCoro::Task<API::Lessons::TranscribeResponseResult> API::Lessons::transcribeResponse(QByteArray recording,
                                                                                     std::optional<QString> language) {
    APIClient::MultipartForm form;
    form.addFile("audio", "response.m4a", "audio/mp4", recording);
    // Fields have to be added before form.body() is called for the request below.
    if (language) form.addField("language", *language);
    // The service tells this call's clients apart by the phone client's platform name.
    APIClient::Request request{.method = HTTPMethod::POST,
                               .path = "/lessons/transcribe-response",
                               .body = form.body(),
                               .headers = {{"Platform", "ios"}},
                               .tokenOptional = true,
                               .sendsTimeZone = false};
    APIClient::Prepared prepared = co_await APIClient::prepare(std::move(request));
    const APIClient::Answer answer =
        co_await APIClient::exchange(Network::sharedSession(), std::move(prepared.outgoing), APIClient::limits());
    // Checked before decoding, so an error page is never parsed as a result: 302 gives
    // "Transcription failed with status 302", while 204 goes on to the decoder.
    if (answer.status < 200 || answer.status > 299)
        throw BackendError("Transcription failed with status " + std::to_string(answer.status));
    co_return APIClient::decode<TranscribeResponseResult>(answer.body);
}
