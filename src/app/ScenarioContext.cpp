// Printing, and running frames until a condition holds or its time runs out.
#include "app/ScenarioContext.h"

#include <cmath>

namespace bw {

void ScenarioContext::print(std::string_view line) const
{
    out_ << line << '\n';
    Log::get().info(line);
}

long long ScenarioContext::framesFor(double seconds)
{
    if (seconds <= 0) return 0;
    // The tolerance keeps 0.5 s at 30 frames despite 0.5 * 60 rounding up.
    return static_cast<long long>(std::ceil(seconds / GameSession::kFrameSeconds - 1e-6));
}

void ScenarioContext::runFrames(long long frames)
{
    for (long long i = 0; i < frames; ++i) session_.step();
}

CondResult ScenarioContext::runUntil(const Condition& cond, double timeout,
                                     const std::function<void()>& beforeFrame)
{
    CondResult result = cond.check(*this);
    const long long limit = framesFor(timeout);
    for (long long i = 0; i < limit && !result.held(); ++i) {
        if (beforeFrame) beforeFrame();
        session_.step();
        result = cond.check(*this);
    }
    return result;
}

}  // namespace bw
