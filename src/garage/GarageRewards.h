#pragma once
namespace bw {
// Puts the garage's two groups in the reward dispatch: the bus purchase and
// the twelve decoration unlocks. Replaces what was there.
void registerGarageRewards();
}  // namespace bw
