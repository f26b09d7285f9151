#include "game/delivery/PendingDelivery.hpp"

#include "game/core/SaveCodec.hpp"
#include "game/core/SharedPref.hpp"

namespace game {

// The countdowns are not run yet: Save stores the list and leaves timerState as it is.
void PendingDelivery::Save() { SaveCodec::SetRecordList(SharedPref::PendingDeliveries, productAmounts); }

} // namespace game
