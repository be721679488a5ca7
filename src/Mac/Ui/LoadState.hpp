#pragma once

// What a screen that loads shows, worked out in one place: its progress until the first load
// has ended (also before it has started, so no error flashes first), the error of a failed first
// load, or what loaded, which may be nothing. Once something has loaded, later failures leave it
// on screen.

#include <optional>

#include <QString>

struct LoadState {
    bool loading = true;
    bool hasError = false;
    QString error;  // the failure's text while hasError
    bool empty = false;

    // isLoading: a load is running; failure: the last load's, none when it succeeded or none
    // ended yet; nothingToShow: what the loaded data offers is empty.
    static LoadState of(bool isLoading, bool hasLoadedOnce, const std::optional<QString>& failure, bool nothingToShow) {
        LoadState state;
        state.loading = !hasLoadedOnce && (isLoading || !failure);
        state.hasError = !hasLoadedOnce && !isLoading && failure.has_value();
        if (state.hasError) state.error = *failure;
        state.empty = hasLoadedOnce && nothingToShow;
        return state;
    }

    bool operator==(const LoadState&) const = default;
};
