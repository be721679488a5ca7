#pragma once

// The two calls behind a spoken answer to a lesson's free-response prompt: where to upload the
// recording, and its transcription.

#include <optional>

#include <QByteArray>
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Lessons/AnswerUpload.hpp"
#include "Models/Lessons/LessonSectionType.hpp"

namespace API::Lessons {

// The upload and read-back addresses of a recording for the lesson, for one section when
// given ("section" in the query), else with no query at all.
QCoro::Task<FreeResponseAudioUploadUrls> freeResponseAudioUploadUrl(QString lessonId,
                                                                    std::optional<LessonSectionType> section);

// The text of a recording (an "audio" part "response.m4a" of type "audio/mp4", whatever it
// holds), in the language when one is given (a "language" field, even an empty one). Sent as
// the phone client ("Platform: ios") without "Timezone", and without "Authorization" when
// nobody is signed in. A status outside 2xx fails with BackendError "Transcription failed with
// status N" and nothing else; its body is not read. A language holding a line break fails with
// BackendError before anything is sent.
QCoro::Task<TranscribeResponseResult> transcribeResponse(QByteArray recording, std::optional<QString> language);

}  // namespace API::Lessons
