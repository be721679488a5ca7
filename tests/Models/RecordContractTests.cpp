#include <gtest/gtest.h>

#include "Models/Content/Captions.hpp"
#include "Models/Content/ContentItem.hpp"
#include "Models/Content/ContentSource.hpp"
#include "Models/Content/MiniContentItem.hpp"
#include "Models/Lessons/ConversationVideo.hpp"
#include "Models/Lessons/Course.hpp"
#include "Models/Lessons/Explore.hpp"
#include "Models/Lessons/LessonCompletions.hpp"
#include "Models/Lessons/LiveSession.hpp"
#include "Models/Lessons/Place.hpp"
#include "Models/Lessons/ReviewSources.hpp"
#include "Models/Lessons/Tutor.hpp"
#include "Models/Lessons/TutorProfile.hpp"
#include "Models/Onboarding/Onboarding.hpp"
#include "Models/Onboarding/Questionnaire.hpp"
#include "Models/Users/AppPreferences.hpp"
#include "Models/Users/CommunityActivity.hpp"
#include "Models/Users/DailyActivity.hpp"
#include "Models/Users/Journey.hpp"
#include "Models/Users/LanguageProfile.hpp"
#include "Models/Users/MiniUser.hpp"
#include "Models/Users/User.hpp"
#include "Models/Vocabulary/EnrichedVocab.hpp"
#include "Models/Vocabulary/Grammar.hpp"
#include "Models/Vocabulary/Lexicon.hpp"
#include "Models/Vocabulary/VocabAnnotations.hpp"
#include "Models/Vocabulary/VocabEncounters.hpp"
#include "Models/Vocabulary/Vocabulary.hpp"
#include "Models/Vocabulary/WordGroupings.hpp"
#include "support/RecordContract.hpp"

// Every full fixture against the contract every record owes the wire.
TEST(RecordContract, ContentRecords) {
    testing_support::expectRecordContract<ContentTrack>("content/track_full.json");
    testing_support::expectRecordContract<CaptionSegment>("content/caption_segment_full.json");
    testing_support::expectRecordContract<ContentItem>("content/content_item_full.json");
    testing_support::expectRecordContract<MiniContentItem>("content/mini_content_item.json");
}

TEST(RecordContract, VocabularyRecords) {
    testing_support::expectRecordContract<EnrichedVocabTerm>("vocab/enriched_vocab_term.json");
    testing_support::expectRecordContract<GrammarUse>("vocab/grammar_use.json");
    testing_support::expectRecordContract<SegmentLexiconEntry>("vocab/segment_lexicon_entry.json");
    testing_support::expectRecordContract<TutorVocabAnnotation>("vocab/tutor_vocab_annotation.json");
    testing_support::expectRecordContract<VocabDrillLineEncounter>("vocab/vocab_drill_line_encounter.json");
    testing_support::expectRecordContract<VocabTerm>("vocab/vocab_term_korean.json");
    testing_support::expectRecordContract<VocabTermMeaning>("vocab/vocab_term_meaning.json");
    testing_support::expectRecordContract<VocabUniqueEncounter>("vocab/vocab_unique_encounter.json");
    testing_support::expectRecordContract<VocabUse>("vocab/vocab_use_full.json");
    testing_support::expectRecordContract<WordGrouping>("vocab/word_grouping.json");
}

TEST(RecordContract, TutorRecords) {
    testing_support::expectRecordContract<TutorLanguageProficiency>("lessons/tutor_language_proficiency.json");
    testing_support::expectRecordContract<TutorFeaturedSong>("lessons/tutor_featured_song.json");
    testing_support::expectRecordContract<TutorSocialHandles>("lessons/tutor_social_handles.json");
    testing_support::expectRecordContract<TutorLayout>("lessons/tutor_layout.json");
    testing_support::expectRecordContract<TutorMetadata>("lessons/tutor_metadata.json");
    testing_support::expectRecordContract<Course>("lessons/course_full.json");
    testing_support::expectRecordContract<Tutor>("lessons/tutor_full.json");
    testing_support::expectRecordContract<PlaceRegion>("lessons/place_region.json");
    testing_support::expectRecordContract<Place>("lessons/place_full.json");
    testing_support::expectRecordContract<LiveSession>("lessons/live_session_full.json");
    testing_support::expectRecordContract<LiveClassroomReviewPrompt>("lessons/live_classroom_review_prompt.json");
    testing_support::expectRecordContract<ConversationVideo>("lessons/conversation_video_full.json");
    testing_support::expectRecordContract<MiniCompletionUser>("lessons/completion_user_full.json");
    testing_support::expectRecordContract<LessonCompletions>("lessons/completions_full.json");
    testing_support::expectRecordContract<ConversationStarterIdea>("lessons/conversation_starter_idea.json");
    testing_support::expectRecordContract<ReviewSourceLesson>("lessons/review_source_lesson_full.json");
    testing_support::expectRecordContract<MapLesson>("lessons/map_lesson_full.json");
    testing_support::expectRecordContract<ExploreRegion>("lessons/explore_region_full.json");
}

TEST(RecordContract, UserRecords) {
    testing_support::expectRecordContract<AppPreferences>("users/app_preferences_full.json");
    testing_support::expectRecordContract<PushTokens>("users/push_tokens_full.json");
    testing_support::expectRecordContract<User>("users/user_full.json");
    testing_support::expectRecordContract<DailyUserActivity>("users/daily_user_activity_full.json");
    testing_support::expectRecordContract<LanguageProfile>("users/language_profile_full.json");
    testing_support::expectRecordContract<MiniUser>("users/mini_user_full.json");
    testing_support::expectRecordContract<CommunityActivity>("users/community_activity_full.json");
    testing_support::expectRecordContract<FullUser>("users/full_user.json");
    testing_support::expectRecordContract<JourneyState>("users/journey_state_full.json");
    testing_support::expectRecordContract<JourneyLevel>("users/journey_level_full.json");
}

TEST(RecordContract, OnboardingRecords) {
    testing_support::expectRecordContract<Onboarding>("onboarding/onboarding_full.json");
    testing_support::expectRecordContract<OnboardingSubmitData>("onboarding/onboarding_submit_data_full.json");
    testing_support::expectRecordContract<MultipleChoiceQuestion>("onboarding/multiple_choice_question_full.json");
    testing_support::expectRecordContract<TextQuestion>("onboarding/text_question_full.json");
}
