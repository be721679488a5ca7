#pragma once

// A learner's vocabulary notes: create one on a term (with where the learner met it), list
// them, read a term, change and delete a note, and report the caption segments seen.

#include <optional>
#include <vector>

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Vocabulary/EnrichedVocab.hpp"
#include "Models/Vocabulary/VocabRequests.hpp"

namespace API::Vocab {

// Each given value is sent as given, an empty text included.
QCoro::Task<EnrichedVocabTerm> createNote(QString vocabTermId, std::optional<QString> userNote = std::nullopt,
                                          std::optional<QString> captionSegmentId = std::nullopt,
                                          std::optional<QString> speakingDrillLineId = std::nullopt,
                                          std::optional<QString> lessonId = std::nullopt);
// Any 2xx answer is success; its body is not read.
QCoro::Task<void> deleteNote(QString noteId);
QCoro::Task<std::vector<EnrichedVocabTerm>> notes();
QCoro::Task<EnrichedVocabTerm> term(QString termId);
QCoro::Task<RegisterCaptionViewsResponse> registerCaptionViews(std::vector<QString> captionSegmentIds,
                                                               std::optional<QString> lessonId = std::nullopt);
// Without a note text the body is an empty object.
QCoro::Task<EnrichedVocabTerm> updateNote(QString noteId, std::optional<QString> userNote);

}  // namespace API::Vocab
