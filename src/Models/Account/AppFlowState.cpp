/*
 * Builds the flow states that carry a payload and names each case. A factory fills only the
 * payload that belongs to its case, which is what lets the accessors promise nothing in the
 * others.
 */
#include "Models/Account/AppFlowState.hpp"

AppFlowState AppFlowState::onboarding(std::optional<Onboarding> catalogue) {
    AppFlowState state(Case::onboarding);
    state.onboarding_ = std::move(catalogue);
    return state;
}

AppFlowState AppFlowState::onboardingVideos(std::optional<Onboarding> catalogue) {
    AppFlowState state(Case::onboardingVideos);
    state.onboarding_ = std::move(catalogue);
    return state;
}

AppFlowState AppFlowState::loggedIn(AccountData accountData) {
    AppFlowState state(Case::loggedIn);
    state.accountData_ = std::move(accountData);
    return state;
}

// Equality compares these names, so each case needs a text of its own; two cases sharing one would
// compare equal.
std::string_view AppFlowState::description() const {
    switch (kind_) {
        case Case::loading: return "loading";
        case Case::auth: return "auth";
        case Case::onboarding: return "onboarding";
        case Case::onboardingVideos: return "onboardingVideos";
        case Case::loggedIn: return "loggedIn";
    }
    return "loading";  // not reached: every case is named above
}
