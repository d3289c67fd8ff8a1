#pragma once
// Changes to the player's cash. A saved balance is a 32-bit integer: a
// change that would carry it past that range stops at its end, with one
// error line, instead of wrapping round (a large balance turning negative
// on a win, or a negative one turning rich on a purchase).
#include "platform/runtime/Log.h"

#include <climits>

namespace bw {

inline int cashAfter(int balance, long long change)
{
    const long long to = static_cast<long long>(balance) + change;
    if (to >= INT_MIN && to <= INT_MAX) return static_cast<int>(to);
    const int held = to > INT_MAX ? INT_MAX : INT_MIN;
    log().errorf("Cash {} changed by {} would leave the 32-bit range; held at {}", balance, change, held);
    return held;
}

}  // namespace bw
