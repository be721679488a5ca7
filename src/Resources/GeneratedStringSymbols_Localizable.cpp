/*
 * Builds one description per call for the texts of the "Localizable" table. An accessor hands
 * make() its fixed key, the table name and the shared bundle description, and nothing is looked up
 * until resolved() is called on the result. Accessors without arguments pass std::nullopt, which
 * makes the key itself the fallback text. Those with arguments pass ofArguments(), whose fallback
 * holds placeholders alone, so the words around them come only from the table. Keys must therefore
 * match the table's entries character for character.
 */
#include "Resources/GeneratedStringSymbols_Localizable.hpp"

namespace {

// Stored in each resource and passed on by resolved() with the key, so the same key in another
// table is a separate text.
constexpr const char* kTable = "Localizable";

// The bundle every accessor of this table names: the application's own, described once.
const BundleDescription& tableBundle() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; make() copies the value into each resource.
    static const BundleDescription description{"Tavlio"};
    return description;
}

}  // namespace

// For "Spanish" the key stays "Your %@ Algorithm" and the argument is stored beside it, with "%@"
// as fallback format. A table without the key would thus give just "Spanish", not the English
// sentence.
LocalizedStringResource LocalizedStringResource::Localizable::yourAlgorithm(std::string argument1) {
    return make("Your %@ Algorithm", LocalizationValue::ofArguments({std::move(argument1)}), kTable, tableBundle());
}

// Differs from the accessor of the same name in LiveActivity, which takes no argument and uses the
// key "Complete" in its own table.
LocalizedStringResource LocalizedStringResource::Localizable::complete(std::string argument1) {
    return make("%@ complete", LocalizationValue::ofArguments({std::move(argument1)}), kTable, tableBundle());
}

// The "%lld" in the key agrees with the integer argument: min(5) stores 5 as an std::int64_t, and
// resolved() turns it into the text "5".
LocalizedStringResource LocalizedStringResource::Localizable::min(std::int64_t argument1) {
    return make("%lld min", LocalizationValue::ofArguments({argument1}), kTable, tableBundle());
}

// The key is the same for 1 as for 3; no singular or plural form is chosen here.
LocalizedStringResource LocalizedStringResource::Localizable::parts(std::int64_t argument1) {
    return make("%lld parts", LocalizationValue::ofArguments({argument1}), kTable, tableBundle());
}

// With no arguments the key doubles as the fallback, so a table without this entry still shows the
// full English sentence.
LocalizedStringResource LocalizedStringResource::Localizable::askAQuestionOrLeaveACommentAboutThisPartOfTheVideo() {
    return make("Ask a question or leave a comment about this part of the video", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::days() {
    return make("Days", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::exploreLessons(std::string argument1) {
    return make("Explore %@ Lessons", LocalizationValue::ofArguments({std::move(argument1)}), kTable, tableBundle());
}

// The key is a symbol rather than a sentence, so without a table entry the user would see
// "LEGAL_DISCLAIMER" itself.
LocalizedStringResource LocalizedStringResource::Localizable::legalDisclaimer() {
    return make("LEGAL_DISCLAIMER", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::learn() {
    return make("Learn", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::listen() {
    return make("Listen", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::listenSpeak() {
    return make("Listen & Speak", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::listenOnly() {
    return make("Listen Only", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::privacyLinkText() {
    return make("PRIVACY_LINK_TEXT", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::podcastMode() {
    return make("Podcast Mode", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::setup(std::string argument1) {
    return make("Setup %@", LocalizationValue::ofArguments({std::move(argument1)}), kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::study() {
    return make("Study", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::studyMode() {
    return make("Study Mode", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::termsLinkText() {
    return make("TERMS_LINK_TEXT", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::termsLinkTextShort() {
    return make("TERMS_LINK_TEXT_SHORT", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::tapBelowToGetNotifiedWhenYourTutorCreatesNewLessons() {
    return make("Tap below to get notified when your tutor creates new lessons", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::tutorSpeed() {
    return make("Tutor_speed", std::nullopt, kTable, tableBundle());
}

// The key ends in three separate dots; a single ellipsis character would make it a different key.
LocalizedStringResource LocalizedStringResource::Localizable::typeAMessage() {
    return make("Type a message...", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::watchAPartOfTheVideoThenPracticeSpeaking() {
    return make("Watch a part of the video, then practice speaking", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::watchTheFullVideoStraightThrough() {
    return make("Watch the full video straight through", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::youllBeNotifiedWhenYourTutorCreatesNewLessons() {
    return make("You'll be notified when your tutor creates new lessons", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::yourTutorClassmatesCanSeeRespond() {
    return make("Your tutor & classmates can see & respond", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::alwaysShowingBecauseInDev() {
    return make("always showing because in dev", std::nullopt, kTable, tableBundle());
}

// The key shows no placeholder, so the table's text decides where the argument goes. The fallback
// format is "%@", which yields the bare argument and not the key.
LocalizedStringResource LocalizedStringResource::Localizable::focusGuardDescription(std::string argument1) {
    return make("focusGuardDescription", LocalizationValue::ofArguments({std::move(argument1)}), kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::immersionModeDescription(std::string argument1) {
    return make("immersionModeDescription", LocalizationValue::ofArguments({std::move(argument1)}), kTable,
                tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::immersionModeDescriptionFirstHalf() {
    return make("immersionModeDescriptionFirstHalf", std::nullopt, kTable, tableBundle());
}

// Only this half takes an argument; the first half falls back to its key, this one to its
// argument.
LocalizedStringResource LocalizedStringResource::Localizable::immersionModeDescriptionSecondHalf(
    std::string argument1) {
    return make("immersionModeDescriptionSecondHalf", LocalizationValue::ofArguments({std::move(argument1)}), kTable,
                tableBundle());
}

// Falls back to "%lld", so 4 without a table entry reads "4".
LocalizedStringResource LocalizedStringResource::Localizable::screentimeAppCount(std::int64_t argument1) {
    return make("screentimeAppCount", LocalizationValue::ofArguments({argument1}), kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::screentimeCategoryCount(std::int64_t argument1) {
    return make("screentimeCategoryCount", LocalizationValue::ofArguments({argument1}), kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Localizable::studyClubChat() {
    return make("study club chat", std::nullopt, kTable, tableBundle());
}

// Both arguments are strings, so swapping them still compiles; their order here is the order in
// which they are stored. The fallback format is "%@%@", which joins "a" and "b" to "ab" with no
// space.
LocalizedStringResource LocalizedStringResource::Localizable::timeLeftUntilImmersionFinished(std::string argument1,
                                                                                             std::string argument2) {
    return make("timeLeftUntilImmersionFinished",
                LocalizationValue::ofArguments({std::move(argument1), std::move(argument2)}), kTable, tableBundle());
}
