#pragma once
// What the SDKs and the ads scripts need of the device and the app: the
// device's memory, whether the network is reachable, and pausing the app
// while a full-screen ad covers it. Main thread only.
//
// ServicesHost reads the world's Device and Application services;
// StandaloneHost stands in for them in tests and when no services exist.
namespace bw {
class World;
}

namespace bw::sdk {

class SdkHost {
public:
    virtual ~SdkHost() = default;
    // System memory in megabytes.
    virtual int memoryMB() const = 0;
    // False when the device reports no network.
    virtual bool networkReachable() const = 0;
    // The app went to (true) or came back from (false) the background; the
    // pause and resume notifications are sent on a change only.
    virtual void setAppPaused(bool paused) = 0;
};

// A device with fixed memory and a network switch; pausing sends the
// world's app-pause notifications.
class StandaloneHost : public SdkHost {
public:
    explicit StandaloneHost(World& world, int memoryMB = 4096, bool online = true)
        : world_(world), memoryMB_(memoryMB), online_(online) {}

    int memoryMB() const override { return memoryMB_; }
    bool networkReachable() const override { return online_; }
    void setAppPaused(bool paused) override;

    void setMemoryMB(int mb) { memoryMB_ = mb; }
    void setOnline(bool online) { online_ = online; }

private:
    World& world_;
    int memoryMB_;
    bool online_;
};

// The world's Device (memory, reachability) and Application (pause).
class ServicesHost : public SdkHost {
public:
    explicit ServicesHost(World& world) : world_(world) {}
    // True when world has both services.
    static bool available(const World& world);

    int memoryMB() const override;
    bool networkReachable() const override;
    void setAppPaused(bool paused) override;

private:
    World& world_;
};

}  // namespace bw::sdk
