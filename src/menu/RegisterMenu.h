#pragma once
// Registers the main menu's script classes for scene files.
namespace bw {
// Registers MainMenu for scene files. Calling it again changes nothing.
void registerMenuScripts();
}  // namespace bw
