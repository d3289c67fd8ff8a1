#pragma once
// What the game knows about the machine it runs on: memory, network
// reachability and the screen's sleep setting.
#include "platform/runtime/EngineSystem.h"

namespace bw {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Device : public EngineSystem {
public:
    // Screen sleep timeouts besides a number of seconds.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    Device(int memoryMB, NetworkReachability network);

    // Devices with this much memory or less count as low-end: the lowest
    // quality, no guarded interstitials and, where the ads manager is set so,
    // no ads at all.
    static constexpr int kLowEndMB = 2048;

    // Memory the game may assume it has, in MB; scenarios change it while running.
    int memoryMB() const { return memoryMB_; }
    bool lowEnd() const { return memoryMB_ <= kLowEndMB; }
    void setMemoryMB(int megabytes);  // logs and keeps the old value unless above 0

    NetworkReachability network() const { return network_; }
    void setNetwork(NetworkReachability network) { network_ = network; }

    int screenSleepTimeout() const { return screenSleepTimeout_; }
    void setScreenSleepTimeout(int timeout);  // seconds above 0, NeverSleep or SystemSetting

    // This machine's physical memory in MB (1024 when it cannot be read).
    static int systemMemoryMB();

private:
    int memoryMB_;
    NetworkReachability network_;
    int screenSleepTimeout_ = SystemSetting;
};

}  // namespace bw
