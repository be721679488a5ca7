/*
 * Gives a closed set of glyphs three linked forms: an enumerator for code, a hyphenated raw value
 * for text, and an asset name that also carries the weight. The codec's string table pairs
 * enumerator with raw value, and the functions in PhosphorIcons are declared over those forms.
 * AssetImage then holds a finished name plus a resampling choice, for glyphs and other pictures
 * alike, so its holder no longer needs the enum. Text from outside enters through fromRawValue,
 * whose empty result has to be handled before there is a glyph to use.
 */
#pragma once

// The icon set by name: the glyphs the application draws, each an image of the asset catalogue at
// up to four weights. Records and view models name an icon by its asset name; the shell turns
// the name into an image, so nothing here needs a graphics library.

#include <optional>
#include <string>
#include <string_view>

#include "Codec/CodingTraits.hpp"

// The 181 glyphs. A raw value is the glyph's asset base name (lower-case words joined by hyphens);
// a case name is its lowerCamelCase, and "export", a C++ keyword, takes a trailing underscore.
enum class PhosphorIcon {
    // No enumerator has an explicit value, so the numbers follow position: subtitles is 0, export_
    // is 6 and the last glyph is 180. Inserting or moving one renumbers everything after it, so
    // keep or send the raw value from the table below, not the number. A new glyph needs both an
    // enumerator here and a row there, because nothing in the enum itself ties a case to its text.
    subtitles, subtitlesSlash, youtubeLogo, spotifyLogo, tiktokLogo, applePodcastsLogo, export_,
    // The thirteen glyphs before airplaneTakeoff are in no alphabetical order; from there on the
    // list is roughly alphabetical. Look through both stretches before adding a name, since
    // fireSimple, microphone and chatCircle sit here, away from fire, microphoneStage and
    // chatCenteredText.
    fireSimple, mapPin, microphone, play, chatCircle, chatCircleText, airplaneTakeoff, alien,
    appleLogo, article, avocado, baby, babyCarriage, backpack, bank, barbell, baseball,
    baseballCap, basketball, bird, book, bookOpen, books, bowlFood, boxingGlove, brain,
    // A capital marks a new word and so a hyphen: carProfile is "car-profile", while its
    // neighbours cards and carrot are single words and stay whole.
    buildingOffice, camera, cards, carProfile, carrot, cat, chatCenteredText, chefHat, church,
    circle, circuitry, city, cloudRain, cloudSun, coffee, cookie, cookingPot, couch, cowboyHat,
    // The case empty is a glyph like the others, with the raw value "empty". It does not mean that
    // there is no icon; that is expressed by an empty optional, as fromRawValue returns.
    creditCard, cross, crosshair, crownCross, detective, diceFive, dna, dog, dress, empty,
    envelopeSimple, farm, figmaLogo, filmReel, fire, fish, flagCheckered, flask, flower,
    flowerLotus, flowerTulip, football, gameController, gearSix, genderFemale, ghost, globe,
    globeHemisphereEast, globeHemisphereWest, globeStand, golf, graduationCap, guitar, hairDryer,
    hamburger, hammer, handPeace, handWaving, handsPraying, handshake, headCircuit, headphones,
    // The spelling decides the asset name here: heartBreak is two words and gives "heart-break",
    // but heartbeat is one word and gives "heartbeat". Writing heartBeat would suggest a hyphen
    // that the raw value does not have.
    headset, heart, heartBreak, heartStraight, heartbeat, hockey, hoodie, horse, house,
    instagramLogo, jar, jeep, joystick, laptop, lightbulb, lightning, lineSegments, link,
    magicWand, magnifyingGlass, maskHappy, megaphone, microphoneStage, moneyWavy, motorcycle,
    mountains, musicNotes, musicNotesSimple, newspaper, notebook, notionLogo, orangeSlice,
    paintBrush, penNib, pencilSimple, personSimpleBike, personSimpleHike, personSimpleRun,
    // Every inner capital counts, so personSimpleTaiChi has four words and the raw value
    // "person-simple-tai-chi".
    personSimpleSki, personSimpleSwim, personSimpleTaiChi, pianoKeys, planet, plant, popcorn,
    pottedPlant, puzzlePiece, roadHorizon, rocketLaunch, sailboat, scroll, shoppingBag, sketchLogo,
    sneaker, soccerBall, spade, sparkle, sprayBottle, square, star, student, suitcase,
    suitcaseRolling, sun, sunHorizon, sunglasses, sword, tag, televisionSimple, tennisBall, tent,
    translate, treePalm, trendDown, trophy, userSound, users, usersFour, usersThree, videoCamera,
    // calendarDots stands after yinYang, outside the alphabetical run. Being last, it leaves the
    // numbers of the glyphs before it as they are, and a further glyph added after it would do the
    // same.
    wall, warning, waves, wine, yarn, yinYang, calendarDots,
};

// Specialises the codec's template for this enum. It has to be visible before the first use that
// would instantiate the template for PhosphorIcon, which is why it sits beside the enum and not in
// a source file.
template <>
struct codec::EnumStrings<PhosphorIcon> {
    // Written out by hand, so renaming the enum does not change this text; the two have to be kept
    // in step.
    static constexpr std::string_view name = "PhosphorIcon";
    // Each text is spelled out, not derived from the case name, since export_ maps to "export" and
    // a mechanical rule would have to treat it specially. The rows follow the enum's declaration
    // order with one row for each glyph, so the two lists can be checked side by side. Being
    // constexpr, the table is a compile-time constant and needs no set-up at start. Changing a
    // text changes which input matches the glyph as well as the image it names.
    static constexpr auto table = codec::stringTable<PhosphorIcon>({
        {PhosphorIcon::subtitles, "subtitles"},
        {PhosphorIcon::subtitlesSlash, "subtitles-slash"},
        {PhosphorIcon::youtubeLogo, "youtube-logo"},
        {PhosphorIcon::spotifyLogo, "spotify-logo"},
        {PhosphorIcon::tiktokLogo, "tiktok-logo"},
        {PhosphorIcon::applePodcastsLogo, "apple-podcasts-logo"},
        {PhosphorIcon::export_, "export"},
        {PhosphorIcon::fireSimple, "fire-simple"},
        {PhosphorIcon::mapPin, "map-pin"},
        {PhosphorIcon::microphone, "microphone"},
        {PhosphorIcon::play, "play"},
        {PhosphorIcon::chatCircle, "chat-circle"},
        {PhosphorIcon::chatCircleText, "chat-circle-text"},
        {PhosphorIcon::airplaneTakeoff, "airplane-takeoff"},
        {PhosphorIcon::alien, "alien"},
        {PhosphorIcon::appleLogo, "apple-logo"},
        {PhosphorIcon::article, "article"},
        {PhosphorIcon::avocado, "avocado"},
        {PhosphorIcon::baby, "baby"},
        {PhosphorIcon::babyCarriage, "baby-carriage"},
        {PhosphorIcon::backpack, "backpack"},
        {PhosphorIcon::bank, "bank"},
        {PhosphorIcon::barbell, "barbell"},
        {PhosphorIcon::baseball, "baseball"},
        {PhosphorIcon::baseballCap, "baseball-cap"},
        {PhosphorIcon::basketball, "basketball"},
        {PhosphorIcon::bird, "bird"},
        {PhosphorIcon::book, "book"},
        {PhosphorIcon::bookOpen, "book-open"},
        {PhosphorIcon::books, "books"},
        {PhosphorIcon::bowlFood, "bowl-food"},
        {PhosphorIcon::boxingGlove, "boxing-glove"},
        {PhosphorIcon::brain, "brain"},
        {PhosphorIcon::buildingOffice, "building-office"},
        {PhosphorIcon::camera, "camera"},
        {PhosphorIcon::cards, "cards"},
        {PhosphorIcon::carProfile, "car-profile"},
        {PhosphorIcon::carrot, "carrot"},
        {PhosphorIcon::cat, "cat"},
        {PhosphorIcon::chatCenteredText, "chat-centered-text"},
        {PhosphorIcon::chefHat, "chef-hat"},
        {PhosphorIcon::church, "church"},
        {PhosphorIcon::circle, "circle"},
        {PhosphorIcon::circuitry, "circuitry"},
        {PhosphorIcon::city, "city"},
        {PhosphorIcon::cloudRain, "cloud-rain"},
        {PhosphorIcon::cloudSun, "cloud-sun"},
        {PhosphorIcon::coffee, "coffee"},
        {PhosphorIcon::cookie, "cookie"},
        {PhosphorIcon::cookingPot, "cooking-pot"},
        {PhosphorIcon::couch, "couch"},
        {PhosphorIcon::cowboyHat, "cowboy-hat"},
        {PhosphorIcon::creditCard, "credit-card"},
        {PhosphorIcon::cross, "cross"},
        {PhosphorIcon::crosshair, "crosshair"},
        {PhosphorIcon::crownCross, "crown-cross"},
        {PhosphorIcon::detective, "detective"},
        {PhosphorIcon::diceFive, "dice-five"},
        {PhosphorIcon::dna, "dna"},
        {PhosphorIcon::dog, "dog"},
        {PhosphorIcon::dress, "dress"},
        {PhosphorIcon::empty, "empty"},
        {PhosphorIcon::envelopeSimple, "envelope-simple"},
        {PhosphorIcon::farm, "farm"},
        {PhosphorIcon::figmaLogo, "figma-logo"},
        {PhosphorIcon::filmReel, "film-reel"},
        {PhosphorIcon::fire, "fire"},
        {PhosphorIcon::fish, "fish"},
        {PhosphorIcon::flagCheckered, "flag-checkered"},
        {PhosphorIcon::flask, "flask"},
        {PhosphorIcon::flower, "flower"},
        {PhosphorIcon::flowerLotus, "flower-lotus"},
        {PhosphorIcon::flowerTulip, "flower-tulip"},
        {PhosphorIcon::football, "football"},
        {PhosphorIcon::gameController, "game-controller"},
        {PhosphorIcon::gearSix, "gear-six"},
        {PhosphorIcon::genderFemale, "gender-female"},
        {PhosphorIcon::ghost, "ghost"},
        {PhosphorIcon::globe, "globe"},
        {PhosphorIcon::globeHemisphereEast, "globe-hemisphere-east"},
        {PhosphorIcon::globeHemisphereWest, "globe-hemisphere-west"},
        {PhosphorIcon::globeStand, "globe-stand"},
        {PhosphorIcon::golf, "golf"},
        {PhosphorIcon::graduationCap, "graduation-cap"},
        {PhosphorIcon::guitar, "guitar"},
        {PhosphorIcon::hairDryer, "hair-dryer"},
        {PhosphorIcon::hamburger, "hamburger"},
        {PhosphorIcon::hammer, "hammer"},
        {PhosphorIcon::handPeace, "hand-peace"},
        {PhosphorIcon::handWaving, "hand-waving"},
        {PhosphorIcon::handsPraying, "hands-praying"},
        {PhosphorIcon::handshake, "handshake"},
        {PhosphorIcon::headCircuit, "head-circuit"},
        {PhosphorIcon::headphones, "headphones"},
        {PhosphorIcon::headset, "headset"},
        {PhosphorIcon::heart, "heart"},
        {PhosphorIcon::heartBreak, "heart-break"},
        {PhosphorIcon::heartStraight, "heart-straight"},
        {PhosphorIcon::heartbeat, "heartbeat"},
        {PhosphorIcon::hockey, "hockey"},
        {PhosphorIcon::hoodie, "hoodie"},
        {PhosphorIcon::horse, "horse"},
        {PhosphorIcon::house, "house"},
        {PhosphorIcon::instagramLogo, "instagram-logo"},
        {PhosphorIcon::jar, "jar"},
        {PhosphorIcon::jeep, "jeep"},
        {PhosphorIcon::joystick, "joystick"},
        {PhosphorIcon::laptop, "laptop"},
        {PhosphorIcon::lightbulb, "lightbulb"},
        {PhosphorIcon::lightning, "lightning"},
        {PhosphorIcon::lineSegments, "line-segments"},
        {PhosphorIcon::link, "link"},
        {PhosphorIcon::magicWand, "magic-wand"},
        {PhosphorIcon::magnifyingGlass, "magnifying-glass"},
        {PhosphorIcon::maskHappy, "mask-happy"},
        {PhosphorIcon::megaphone, "megaphone"},
        {PhosphorIcon::microphoneStage, "microphone-stage"},
        {PhosphorIcon::moneyWavy, "money-wavy"},
        {PhosphorIcon::motorcycle, "motorcycle"},
        {PhosphorIcon::mountains, "mountains"},
        {PhosphorIcon::musicNotes, "music-notes"},
        {PhosphorIcon::musicNotesSimple, "music-notes-simple"},
        {PhosphorIcon::newspaper, "newspaper"},
        {PhosphorIcon::notebook, "notebook"},
        {PhosphorIcon::notionLogo, "notion-logo"},
        {PhosphorIcon::orangeSlice, "orange-slice"},
        {PhosphorIcon::paintBrush, "paint-brush"},
        {PhosphorIcon::penNib, "pen-nib"},
        {PhosphorIcon::pencilSimple, "pencil-simple"},
        {PhosphorIcon::personSimpleBike, "person-simple-bike"},
        {PhosphorIcon::personSimpleHike, "person-simple-hike"},
        {PhosphorIcon::personSimpleRun, "person-simple-run"},
        {PhosphorIcon::personSimpleSki, "person-simple-ski"},
        {PhosphorIcon::personSimpleSwim, "person-simple-swim"},
        {PhosphorIcon::personSimpleTaiChi, "person-simple-tai-chi"},
        {PhosphorIcon::pianoKeys, "piano-keys"},
        {PhosphorIcon::planet, "planet"},
        {PhosphorIcon::plant, "plant"},
        {PhosphorIcon::popcorn, "popcorn"},
        {PhosphorIcon::pottedPlant, "potted-plant"},
        {PhosphorIcon::puzzlePiece, "puzzle-piece"},
        {PhosphorIcon::roadHorizon, "road-horizon"},
        {PhosphorIcon::rocketLaunch, "rocket-launch"},
        {PhosphorIcon::sailboat, "sailboat"},
        {PhosphorIcon::scroll, "scroll"},
        {PhosphorIcon::shoppingBag, "shopping-bag"},
        {PhosphorIcon::sketchLogo, "sketch-logo"},
        {PhosphorIcon::sneaker, "sneaker"},
        {PhosphorIcon::soccerBall, "soccer-ball"},
        {PhosphorIcon::spade, "spade"},
        {PhosphorIcon::sparkle, "sparkle"},
        {PhosphorIcon::sprayBottle, "spray-bottle"},
        {PhosphorIcon::square, "square"},
        {PhosphorIcon::star, "star"},
        {PhosphorIcon::student, "student"},
        {PhosphorIcon::suitcase, "suitcase"},
        {PhosphorIcon::suitcaseRolling, "suitcase-rolling"},
        {PhosphorIcon::sun, "sun"},
        {PhosphorIcon::sunHorizon, "sun-horizon"},
        {PhosphorIcon::sunglasses, "sunglasses"},
        {PhosphorIcon::sword, "sword"},
        {PhosphorIcon::tag, "tag"},
        {PhosphorIcon::televisionSimple, "television-simple"},
        {PhosphorIcon::tennisBall, "tennis-ball"},
        {PhosphorIcon::tent, "tent"},
        {PhosphorIcon::translate, "translate"},
        {PhosphorIcon::treePalm, "tree-palm"},
        {PhosphorIcon::trendDown, "trend-down"},
        {PhosphorIcon::trophy, "trophy"},
        {PhosphorIcon::userSound, "user-sound"},
        {PhosphorIcon::users, "users"},
        {PhosphorIcon::usersFour, "users-four"},
        {PhosphorIcon::usersThree, "users-three"},
        {PhosphorIcon::videoCamera, "video-camera"},
        {PhosphorIcon::wall, "wall"},
        {PhosphorIcon::warning, "warning"},
        {PhosphorIcon::waves, "waves"},
        {PhosphorIcon::wine, "wine"},
        {PhosphorIcon::yarn, "yarn"},
        {PhosphorIcon::yinYang, "yin-yang"},
        {PhosphorIcon::calendarDots, "calendar-dots"},
    });
};

namespace PhosphorIcons {

// The weights a glyph is drawn in; each but the regular one adds a suffix to the asset name.
enum class Weight { regular, fill, bold, duotone };

// The glyph whose raw value is exactly text (case-sensitive, untrimmed). A weight's asset name
// ("play-fill") is no raw value.
std::optional<PhosphorIcon> fromRawValue(std::string_view text);
// The way back from a glyph to its text, without a weight: export_ gives "export" and
// chatCircleText gives "chat-circle-text". It returns a view, where assetName returns a string of
// its own because a suffix may have to be joined on.
std::string_view rawValue(PhosphorIcon icon);

// The catalogue image of the glyph at a weight: "play", "play-fill", "play-bold",
// "play-duotone". The name is formed whether or not the catalogue holds that image.
std::string assetName(PhosphorIcon icon, Weight weight = Weight::regular);

}  // namespace PhosphorIcons

// A picture of the asset catalogue as records and view models name it. Icon-set glyphs are
// resampled with medium interpolation; the catalogue's own pictures keep the default.
struct AssetImage {
    // A request to whoever draws the picture; nothing here resamples. It travels with the name
    // because the name alone does not tell a glyph from one of the catalogue's own pictures.
    enum class Interpolation { standard, medium };

    // A plain string and not a PhosphorIcon, which lets one type hold both kinds of picture. The
    // struct does not check it against the catalogue, so a misspelt name is still a valid value
    // here.
    std::string name;
    // An image built from a name alone, as in AssetImage{"play"}, gets standard even when the name
    // is a glyph's. Use glyph for the icon set so that the medium setting comes with it.
    Interpolation interpolation = Interpolation::standard;

    // A glyph of the icon set at a weight.
    static AssetImage glyph(PhosphorIcon icon, PhosphorIcons::Weight weight);
    // A picture of the catalogue by its own name.
    static AssetImage named(std::string name);

    // Compares both fields, so the same name with standard and with medium gives two unequal
    // images. Names compare byte by byte, without the Unicode composition that Records::textEqual
    // applies.
    bool operator==(const AssetImage&) const = default;
};
