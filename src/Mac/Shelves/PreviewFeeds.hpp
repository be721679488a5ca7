#pragma once

// Feed models for the named design-time previews: each holds its sample feed from the start and
// never loads, fetches or remembers anything; the cards read their rows from it. They live beside
// the feed model because building a feed copies the lesson records, whose code the shelves
// compile anyway.

class FeedViewModel;
class QObject;

namespace PreviewFeeds {

// The full sample lesson on every shelf that shows cards, tagged "recommended", and the plain
// one after it among the rows.
FeedViewModel* cards(QObject* parent);
// The full sample lesson alone on For You, carrying the sample completions.
FeedViewModel* completed(QObject* parent);

}  // namespace PreviewFeeds
