#pragma once
// Small component classes the scene tests load from their fixture files,
// and a fixture giving each test a fresh world and a clean log.
#include "platform/runtime/World.h"
#include "platform/scene/ResolvePath.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bw::test {

// Hook calls in the order they happened, as "create:<path> ..." lines.
inline std::vector<std::string>& trace()
{
    static std::vector<std::string> lines;
    return lines;
}

// A caption other components point at.
class Label : public Component {
public:
    std::string text;
    static void bind(Binder<Label>& b) { b.field("text", &Label::text); }
};

// One field of every kind a scene file can set, plus a class static.
class Gauge : public Script {
public:
    static inline int createdCount = 0;  // kept across loads; never set from a file

    bool on = false;
    int steps = 0;
    double speed = 0;
    std::string label;
    Vec3 offset;
    Color tint;
    ObjRef target;
    CompRef<Label> next;
    List<ObjRef> targets;
    List<CompRef<Label>> chain;

    static void bind(Binder<Gauge>& b)
    {
        b.field("on", &Gauge::on)
            .field("steps", &Gauge::steps)
            .field("speed", &Gauge::speed)
            .field("label", &Gauge::label)
            .field("offset", &Gauge::offset)
            .field("tint", &Gauge::tint)
            .field("target", &Gauge::target)
            .field("next", &Gauge::next)
            .field("targets", &Gauge::targets)
            .field("chain", &Gauge::chain)
            .staticField("createdCount", &createdCount);
        b.op("Reset", &Gauge::Reset).op("Add", &Gauge::Add).op("Rename", &Gauge::Rename);
    }
    void Reset() { steps = 0; }
    void Add(int n) { steps += n; }
    void Rename(const std::string& text) { label = text; }

    // Records the text `next` points at, to show every field is filled before hooks run.
    void onCreate() override
    {
        ++createdCount;
        const Label* caption = next.tryGet();
        trace().push_back("create:" + gameObject().path() + " " + label + (caption ? "->" + caption->text : ""));
    }
    void onEnable() override { trace().push_back("enable:" + gameObject().path() + " " + label); }
};

// Keeps a routine and a repeating delayed call going, and can ask for a
// direct load from inside its onUpdate.
class Ticker : public Script {
public:
    static inline int lateCalls = 0;  // onLateUpdate calls of every Ticker
    static inline int allCalls = 0;   // delayed calls of every Ticker

    std::string goTo;  // a scene to load from onUpdate
    int ticks = 0;
    int calls = 0;

    static void bind(Binder<Ticker>& b)
    {
        b.field("goTo", &Ticker::goTo);
        b.op("Call", &Ticker::Call);
    }
    void Call()
    {
        ++calls;
        ++allCalls;
    }

    void onStart() override
    {
        startRoutine("Count", count());
        invokeRepeating("Call", 0.1, 0.1);
    }
    void onUpdate() override
    {
        if (!goTo.empty()) SceneManager::of(world()).loadScene(goTo);
    }
    void onLateUpdate() override { ++lateCalls; }

private:
    Routine count()
    {
        for (;;) {
            co_await wait(0.05);
            ++ticks;
        }
    }
};

// Registered, but cannot be placed in a scene.
class Shape : public Component {
public:
    virtual double area() const = 0;
};

inline void registerSceneTestTypes()
{
    static const bool once = [] {
        TypeRegistry::get().add<Label>("Label");
        TypeRegistry::get().add<Gauge>("Gauge");
        TypeRegistry::get().add<Ticker>("Ticker");
        TypeRegistry::get().add<Shape>("Shape");
        return true;
    }();
    (void)once;
}

inline std::filesystem::path fixtureContent()
{
    return std::filesystem::path(BUSWAY_SOURCE_DIR) / "tests/scene/fixtures";
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerSceneTestTypes();
        Log::get().clear();
        Log::get().setEcho(false);
        trace().clear();
        Gauge::createdCount = 0;
        Ticker::lateCalls = 0;
        Ticker::allCalls = 0;
    }

    template <typename T>
    T& component(std::string_view path)
    {
        const ObjRef ref = resolvePath(world, path);
        if (ref.isNull()) throw std::runtime_error("no object '" + std::string(path) + "'");
        T* c = ref->getComponent<T>();
        if (c == nullptr) throw std::runtime_error("no such component on '" + std::string(path) + "'");
        return *c;
    }

    std::vector<ObjRef> loadText(std::string_view text)
    {
        return instantiateScene(world, SceneFile::parse(text, "Test.json"));
    }

    World world;
};

// A directory under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised names hold slashes
        path_ = std::filesystem::temp_directory_path() / ("busway-scene-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "scenes");
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& relative, const std::string& text) const
    {
        std::ofstream(path_ / relative, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

}  // namespace bw::test
