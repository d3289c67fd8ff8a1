#pragma once
// Registers the profile's and rewards' script classes for scene files.
namespace bw {
// Registers PlayerData for scene files. Calling it again changes nothing.
void registerMetaScripts();
}  // namespace bw
