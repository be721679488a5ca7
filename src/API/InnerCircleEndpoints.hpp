#pragma once

// Inner circles: those open to the user with the waitlist state, the user's own circle,
// switching circles, and joining or leaving a waitlist.

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Community/InnerCircles.hpp"

namespace API::InnerCircles {

QCoro::Task<AvailableInnerCirclesResponse> available();
QCoro::Task<MyInnerCircleResponse> mine();
// Any successful answer counts, whatever its body.
QCoro::Task<void> switchCircle(QString targetInnerCircleId);
QCoro::Task<WaitlistOpResponse> joinWaitlist(QString waitlistId);
QCoro::Task<WaitlistOpResponse> leaveWaitlist(QString waitlistId);

}  // namespace API::InnerCircles
