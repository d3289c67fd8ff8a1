#pragma once
// Registers the scene effects' script classes for scene files.
namespace bw {
// Registers Lightning, RG_RotateAround1 and RG_RotateAround for scene files.
// Calling it again changes nothing.
void registerEffectScripts();
}  // namespace bw
