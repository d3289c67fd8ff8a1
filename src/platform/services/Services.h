#pragma once
// The engine-wide services a game world runs with, installed together, and
// the component classes of this module that scene files may name.
#include "platform/services/Application.h"
#include "platform/services/Assets.h"
#include "platform/services/Audio.h"
#include "platform/services/Device.h"
#include "platform/services/Quality.h"
#include "platform/services/RenderSettings.h"

#include <filesystem>

namespace bw {

struct ServiceOptions {
    int memoryMB = 0;  // 0 or less: this machine's memory
    NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::filesystem::path contentDir{};  // where textures are looked up
    bool headless = true;              // no window: links are recorded, not opened
};

// Adds Device, Application, Quality, RenderSettings, Audio and Assets to the
// world. Throws std::logic_error when the world has them already.
void installServices(World& world, const ServiceOptions& options);

// Registers Light, Camera, MeshRenderer, Animator, SequencePlayer,
// AudioSource and AudioListener. Calling it again changes nothing.
void registerServiceTypes();

}  // namespace bw
