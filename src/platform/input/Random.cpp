// Seeding and drawing the world's repeatable random numbers.
#include "platform/input/Random.h"

#include "platform/services/ServiceLookup.h"

namespace bw {

void Random::setSeed(std::uint64_t seed)
{
    seed_ = seed;
    engine_.seed(seed);
}

double Random::value()
{
    // The top 53 bits over 2^53 - 1, so both 0 and 1 can come out.
    constexpr double kTop = 9007199254740991.0;  // 2^53 - 1
    return static_cast<double>(engine_() >> 11) / kTop;
}

int Random::range(int min, int max)
{
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejects the top sliver of draws that would favour the low values.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw = engine_();
    while (draw >= limit) draw = engine_();
    return static_cast<int>(min + static_cast<std::int64_t>(draw % span));
}

Random& Script::randomSource() const
{
    return requireService<Random>(world(), "Random");
}

}  // namespace bw
