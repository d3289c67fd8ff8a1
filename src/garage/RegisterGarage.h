#pragma once
namespace bw {
// Registers the garage's scripts for scene files and puts its two steps in
// the reward dispatch (the bus purchase, the customization unlocks).
// Calling it again changes nothing.
void registerGarageScripts();
// Forgets the garage screens' live instances; each new game session runs it
// through SessionReset.
void resetGarageStatics();
}  // namespace bw
