#pragma once
namespace bw {
// Registers MainMenu for scene files. Calling it again changes nothing.
void registerMenuScripts();
}  // namespace bw
