#pragma once
namespace bw {
// Registers the city-bus scene's scripts for scene files. Calling it again changes nothing.
void registerCityScripts();
}  // namespace bw
