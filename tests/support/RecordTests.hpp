#pragma once

// What a record test reaches for by its own name: the decoding fixtures and failures, the keys an
// encoding wrote, and how an enumeration's cases travel. Said once here rather than at the top of
// every record test.

#include "support/Decoding.hpp"
#include "support/EnumRoundTrips.hpp"

using testing_support::DecodeFailure;
using testing_support::edited;
using testing_support::expectDecodeFailure;
using testing_support::expectEnumRoundTrips;
using testing_support::expectEveryCaseRoundTrips;
using testing_support::fixture;
using testing_support::fixtureValue;
using testing_support::keysOf;
