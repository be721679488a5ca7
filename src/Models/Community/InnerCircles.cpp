#include "Models/Community/InnerCircles.hpp"

#include <limits>

#include "Foundation/DateFormatter.hpp"
#include "Foundation/Localization.hpp"

std::int64_t InnerCircle::spotsRemaining() const {
    std::int64_t remaining = 0;
    // capacity - count overflows only when the two have opposite signs: a huge capacity with a
    // negative count saturates upwards, the reverse can only mean no places.
    if (__builtin_sub_overflow(capacity, currentMemberCount, &remaining))
        return capacity > currentMemberCount ? std::numeric_limits<std::int64_t>::max() : 0;
    return remaining < 0 ? 0 : remaining;
}

std::string InnerCircle::spotsRemainingText() const {
    const std::int64_t remaining = spotsRemaining();
    if (remaining == 0) return Localization::localizedString("Full", Localization::kLocalizable);
    if (remaining == 1) return Localization::localizedString("1 spot remaining", Localization::kLocalizable);
    return Localization::format(Localization::localizedString("%lld spots remaining", Localization::kLocalizable),
                                {std::to_string(remaining)});
}

std::string InnerCircle::weekdayPluralName(std::int64_t weekday) {
    static constexpr std::string_view names[] = {"Sundays",   "Mondays", "Tuesdays", "Wednesdays",
                                                 "Thursdays", "Fridays", "Saturdays"};
    if (weekday < 0 || weekday >= static_cast<std::int64_t>(std::size(names))) return {};
    return Localization::localizedString(names[weekday], Localization::kLocalizable);
}

std::string InnerCircle::localStartTimeText() const {
    // Read and written in the same (current) zone, so the hour and minute stay those of the
    // text; the circle's own zone is deliberately not applied.
    const auto parsed = DateFormatter::withPattern("HH:mm", "en-US-POSIX").date(startTimeLocal);
    if (!parsed) return startTimeLocal;
    return DateFormatter::withTemplate("jmm").string(*parsed);
}

std::string InnerCircle::scheduleText() const {
    return Localization::format(Localization::localizedString("%@ at %@", Localization::kLocalizable),
                                {weekdayPluralName(weekday), localStartTimeText()});
}
