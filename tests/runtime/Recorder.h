#pragma once
// A script that records every hook it receives, for lifecycle tests.
#include "platform/runtime/World.h"

#include <string>
#include <vector>

namespace bw::test {

inline std::vector<std::string>& journal()
{
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Script {
public:
    std::string label;
    std::string throwIn;  // hook name that throws

    void note(const char* hook)
    {
        journal().push_back(label + "." + hook);
        if (throwIn == hook) throw std::runtime_error("boom in " + label);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onUpdate() override { note("update"); }
    void onFixedUpdate() override { note("fixed"); }
    void onLateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onAppPause(bool paused) override { note(paused ? "pause" : "resume"); }

    void Ping() { note("ping"); }
    static void bind(Binder<Recorder>& b) { b.field("label", &Recorder::label).op("Ping", &Recorder::Ping); }
};

inline Recorder& addRecorder(World& w, ObjRef obj, std::string label)
{
    TypeRegistry::get().add<Recorder>("Recorder");
    // Set the label before hooks run: build inside a batch, as a scene load does.
    w.beginBatch();
    auto& r = obj->addComponent<Recorder>();
    r.label = std::move(label);
    w.endBatch();
    return r;
}

}  // namespace bw::test
