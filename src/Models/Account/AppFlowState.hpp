#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "Models/Account/AccountData.hpp"
#include "Models/Onboarding/Onboarding.hpp"

// The phone client's top-level flow; the desktop never holds one. Two states are equal when
// they are in the same case, whatever their payloads.
class AppFlowState {
public:
    enum class Case : std::uint8_t { loading, auth, onboarding, onboardingVideos, loggedIn };

    static AppFlowState loading() { return AppFlowState(Case::loading); }
    static AppFlowState auth() { return AppFlowState(Case::auth); }
    static AppFlowState onboarding(std::optional<Onboarding> catalogue);
    static AppFlowState onboardingVideos(std::optional<Onboarding> catalogue);
    static AppFlowState loggedIn(AccountData accountData);

    Case kind() const { return kind_; }
    // The catalogue of the two onboarding cases; nothing in the others.
    const std::optional<Onboarding>& onboardingCatalogue() const { return onboarding_; }
    // The snapshot of loggedIn; nothing in the others.
    const std::optional<AccountData>& accountData() const { return accountData_; }

    // The case's name: "loading", "auth", "onboarding", "onboardingVideos", "loggedIn".
    std::string_view description() const;
    bool operator==(const AppFlowState& other) const { return description() == other.description(); }

private:
    explicit AppFlowState(Case kind) : kind_(kind) {}
    Case kind_;
    std::optional<Onboarding> onboarding_;
    std::optional<AccountData> accountData_;
};
