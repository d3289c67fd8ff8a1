#pragma once
namespace bw {
// Registers PlayerData for scene files. Calling it again changes nothing.
void registerMetaScripts();
}  // namespace bw
