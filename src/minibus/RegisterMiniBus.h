#pragma once
namespace bw {
// Registers the mini-bus mode's script classes and its step of the reward dispatch (once).
void registerMiniBusScripts();
}  // namespace bw
