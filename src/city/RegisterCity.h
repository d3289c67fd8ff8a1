#pragma once
// Registers the city-bus script classes for scene files.
namespace bw {
// Registers the city-bus scene's scripts for scene files. Calling it again changes nothing.
void registerCityScripts();
}  // namespace bw
