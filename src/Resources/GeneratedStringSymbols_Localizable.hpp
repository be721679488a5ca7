#pragma once

// Typed accessors of the string table "Localizable". The application's default table.
// Each call makes a new resource for the current locale.

#include <cstdint>
#include <string>

#include "Resources/LocalizedStringResource.hpp"

struct LocalizedStringResource::Localizable {
    static LocalizedStringResource yourAlgorithm(std::string argument1);  // "Your %@ Algorithm"
    static LocalizedStringResource complete(std::string argument1);       // "%@ complete"
    static LocalizedStringResource min(std::int64_t argument1);           // "%lld min"
    static LocalizedStringResource parts(std::int64_t argument1);         // "%lld parts"
    static LocalizedStringResource
    askAQuestionOrLeaveACommentAboutThisPartOfTheVideo();  // "Ask a question or leave a comment about this part of the video"
    static LocalizedStringResource days();                 // "Days"
    static LocalizedStringResource exploreLessons(std::string argument1);  // "Explore %@ Lessons"
    static LocalizedStringResource legalDisclaimer();                      // "LEGAL_DISCLAIMER"
    static LocalizedStringResource learn();                                // "Learn"
    static LocalizedStringResource listen();                               // "Listen"
    static LocalizedStringResource listenSpeak();                          // "Listen & Speak"
    static LocalizedStringResource listenOnly();                           // "Listen Only"
    static LocalizedStringResource privacyLinkText();                      // "PRIVACY_LINK_TEXT"
    static LocalizedStringResource podcastMode();                          // "Podcast Mode"
    static LocalizedStringResource setup(std::string argument1);           // "Setup %@"
    static LocalizedStringResource study();                                // "Study"
    static LocalizedStringResource studyMode();                            // "Study Mode"
    static LocalizedStringResource termsLinkText();                        // "TERMS_LINK_TEXT"
    static LocalizedStringResource termsLinkTextShort();                   // "TERMS_LINK_TEXT_SHORT"
    static LocalizedStringResource
    tapBelowToGetNotifiedWhenYourTutorCreatesNewLessons();  // "Tap below to get notified when your tutor creates new lessons"
    static LocalizedStringResource tutorSpeed();            // "Tutor_speed"
    static LocalizedStringResource typeAMessage();          // "Type a message..."
    static LocalizedStringResource
    watchAPartOfTheVideoThenPracticeSpeaking();  // "Watch a part of the video, then practice speaking"
    static LocalizedStringResource watchTheFullVideoStraightThrough();  // "Watch the full video straight through"
    static LocalizedStringResource
    youllBeNotifiedWhenYourTutorCreatesNewLessons();  // "You'll be notified when your tutor creates new lessons"
    static LocalizedStringResource yourTutorClassmatesCanSeeRespond();  // "Your tutor & classmates can see & respond"
    static LocalizedStringResource alwaysShowingBecauseInDev();         // "always showing because in dev"
    static LocalizedStringResource focusGuardDescription(std::string argument1);     // "focusGuardDescription"
    static LocalizedStringResource immersionModeDescription(std::string argument1);  // "immersionModeDescription"
    static LocalizedStringResource immersionModeDescriptionFirstHalf();  // "immersionModeDescriptionFirstHalf"
    static LocalizedStringResource immersionModeDescriptionSecondHalf(
        std::string argument1);                                                 // "immersionModeDescriptionSecondHalf"
    static LocalizedStringResource screentimeAppCount(std::int64_t argument1);  // "screentimeAppCount"
    static LocalizedStringResource screentimeCategoryCount(std::int64_t argument1);  // "screentimeCategoryCount"
    static LocalizedStringResource studyClubChat();                                  // "study club chat"
    static LocalizedStringResource timeLeftUntilImmersionFinished(
        std::string argument1, std::string argument2);  // "timeLeftUntilImmersionFinished"
};
