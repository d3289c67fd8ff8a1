#pragma once
// What scenario commands act on: the running game, the output, and running
// frames while watching a condition.
#include "app/GameSession.h"
#include "app/ScenarioRegistry.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace bw {

class ScenarioContext {
public:
    ScenarioContext(GameSession& session, std::ostream& out) : session_(session), out_(out) {}

    GameSession& session() const { return session_; }
    World& world() const { return session_.world(); }
    std::ostream& out() const { return out_; }

    // A line on the output, also kept in the log.
    void print(std::string_view line) const;

    // Frames covering `seconds` of real time (rounded up to whole frames).
    static long long framesFor(double seconds);
    void runFrames(long long frames);
    // Checks cond now and after each frame until it holds or `timeout`
    // seconds have run; beforeFrame runs before each frame. Returns the last check.
    CondResult runUntil(const Condition& cond, double timeout, const std::function<void()>& beforeFrame = {});

    [[noreturn]] static void fail(std::string message) { throw ScenarioFailure(std::move(message)); }

private:
    GameSession& session_;
    std::ostream& out_;
};

}  // namespace bw
