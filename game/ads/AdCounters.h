// Whether the ad services may still write their counters: not once the account is being
// deleted, so a showing that ends during deletion cannot bring keys back.
#pragma once

namespace game {

bool AdCountersMayWrite();

}  // namespace game
