#include "Models/Lessons/LessonPreviews.hpp"

#include "Codec/Codec.hpp"
#include "Embedded/LessonPreviewSamples.hpp"

namespace {

struct TutorSamples {
    Tutor tutorEnglish;
    Tutor tutorKorean;
};
BOOST_DESCRIBE_STRUCT(TutorSamples, (), (tutorEnglish, tutorKorean))

struct PlaceSamples {
    Place place;
    MapLesson mapLesson;
    ExploreRegion exploreRegion;
};
BOOST_DESCRIBE_STRUCT(PlaceSamples, (), (place, mapLesson, exploreRegion))

template <class Samples>
const Samples& decoded(std::string_view (*json)()) {
    static const Samples samples = codec::decode<Samples>(json());
    return samples;
}

const TutorSamples& tutors() { return decoded<TutorSamples>(Embedded::LessonPreviewSamples::tutors); }
const PlaceSamples& places() { return decoded<PlaceSamples>(Embedded::LessonPreviewSamples::places); }

}  // namespace

namespace LessonPreviews {

Tutor tutorEnglish() { return tutors().tutorEnglish; }
Tutor tutorKorean() { return tutors().tutorKorean; }

Place place() { return places().place; }
MapLesson mapLesson() { return places().mapLesson; }

ExploreRegion exploreRegion() {
    ExploreRegion region = places().exploreRegion;
    region.lessons = {mapLesson()};
    return region;
}

}  // namespace LessonPreviews
