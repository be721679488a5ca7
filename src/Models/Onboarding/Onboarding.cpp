/*
 * Builds the sample onboarding catalogue once, on the first call, and hands every caller its own
 * copy of it.
 */
#include "Models/Onboarding/Onboarding.hpp"

Onboarding Onboarding::preview() {
    static const Onboarding value{OrganizedCategories::sample(),
                                  ContentTrack::previewSamples(),
                                  {Tutor::previewEnglish()},
                                  {Language::english(), Language::korean()},
                                  {Language::english()}};
    return value;
}
