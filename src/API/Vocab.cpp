/*
 * Sends the vocabulary requests and returns the client's tasks for their answers. Creating,
 * reading and updating all answer with the enriched term, so a caller can refresh its copy from
 * any of them, while deleteNote returns no value. Optional arguments pass through stdString, which
 * keeps an absent value apart from an empty one.
 */
#include "API/Vocab.hpp"

#include "API/APIClient.hpp"
#include "Codec/Codec.hpp"
#include "API/RequestValues.hpp"

QCoro::Task<EnrichedVocabTerm> API::Vocab::createNote(QString vocabTermId, std::optional<QString> userNote,
                                                      std::optional<QString> captionSegmentId,
                                                      std::optional<QString> speakingDrillLineId,
                                                      std::optional<QString> lessonId) {
    // The payload is filled by position: term, note, caption segment, drill line, lesson. The last
    // four share one type, so swapping two of them would still compile and file the note under the
    // wrong source.
    return APIClient::fetch<EnrichedVocabTerm>(
        {.method = HTTPMethod::POST,
         .path = "/vocab/notes",
         .body = APIClient::body(CreateVocabNotePayload{vocabTermId.toStdString(), stdString(userNote),
                                                        stdString(captionSegmentId), stdString(speakingDrillLineId),
                                                        stdString(lessonId)})});
}

QCoro::Task<void> API::Vocab::deleteNote(QString noteId) {
    return APIClient::send({.method = HTTPMethod::DELETE, .path = APIClient::path("/vocab/notes/", noteId)});
}

QCoro::Task<std::vector<EnrichedVocabTerm>> API::Vocab::notes() {
    // The answer is decoded as a bare list, with no envelope record around it.
    return APIClient::fetch<std::vector<EnrichedVocabTerm>>({.path = "/vocab/notes"});
}

QCoro::Task<EnrichedVocabTerm> API::Vocab::term(QString termId) {
    // Takes the id of a term, whereas updateNote and deleteNote take the id of a note.
    return APIClient::fetch<EnrichedVocabTerm>({.path = APIClient::path("/vocab/terms/", termId)});
}

QCoro::Task<RegisterCaptionViewsResponse> API::Vocab::registerCaptionViews(std::vector<QString> captionSegmentIds,
                                                                           std::optional<QString> lessonId) {
    return APIClient::fetch<RegisterCaptionViewsResponse>(
        {.method = HTTPMethod::POST,
         .path = "/vocab/caption-views",
         .body = APIClient::body(RegisterCaptionViewsPayload{stdStrings(captionSegmentIds), stdString(lessonId)})});
}

QCoro::Task<EnrichedVocabTerm> API::Vocab::updateNote(QString noteId, std::optional<QString> userNote) {
    return APIClient::fetch<EnrichedVocabTerm>({.method = HTTPMethod::PATCH,
                                                .path = APIClient::path("/vocab/notes/", noteId),
                                                .body = APIClient::body(UpdateVocabNotePayload{stdString(userNote)})});
}
