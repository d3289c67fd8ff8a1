// Spawning, sliding and fading the lens raindrops with game time.
#include "platform/vehicle/RainDropEffect.h"

#include "platform/runtime/World.h"

#include <algorithm>

namespace bw {

void RainDropEffect::bind(Binder<RainDropEffect>& b)
{
    b.field("dropsPerSecond", &RainDropEffect::dropsPerSecond)
        .field("minSize", &RainDropEffect::minSize)
        .field("maxSize", &RainDropEffect::maxSize)
        .field("lifetime", &RainDropEffect::lifetime)
        .field("slideSpeed", &RainDropEffect::slideSpeed)
        .field("fadeTime", &RainDropEffect::fadeTime)
        .field("maxDrops", &RainDropEffect::maxDrops)
        .field("seed", &RainDropEffect::seed);
}

double RainDropEffect::random()
{
    // xorshift64*: small, fast and the same on every machine.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    // The shift keeps the top 53 bits, and dividing by 2^53 gives 0 up to but not including 1.
    return static_cast<double>((state_ * 2685821657736338717ull) >> 11) / 9007199254740992.0;
}

void RainDropEffect::onEnable()
{
    // Only the low 32 bits of seed are mixed in, so the constant's upper half keeps the state from
    // being zero, where xorshift would stick.
    state_ = 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
    drops_.clear();
    strength_ = 0;
    spawn_ = 0;
}

void RainDropEffect::onDisable()
{
    drops_.clear();
    strength_ = 0;
}

void RainDropEffect::onUpdate()
{
    const double dt = world().time().deltaTime();
    strength_ = fadeTime > 0 ? std::min(1.0, strength_ + dt / fadeTime) : 1.0;
    // One pass: age and slide each drop, keeping those still on the lens in order.
    std::size_t kept = 0;
    for (Drop& d : drops_) {
        d.age += dt;
        d.y += d.slide * dt;
        if (d.age >= d.life || d.y - d.radius > 1.0) continue;
        drops_[kept++] = d;
    }
    drops_.resize(kept);
    spawn_ += std::max(dropsPerSecond, 0.0) * dt;
    while (spawn_ >= 1.0) {
        spawn_ -= 1.0;
        if (static_cast<int>(drops_.size()) >= maxDrops) continue;
        Drop d;
        d.x = random();
        d.y = random();
        d.radius = minSize + (maxSize - minSize) * random() * random();
        d.age = 0;
        d.life = lifetime * (0.5 + random());
        // Big drops run down the glass; small ones cling.
        const double weight = maxSize > minSize ? (d.radius - minSize) / (maxSize - minSize) : 1.0;
        d.slide = slideSpeed * weight * weight;
        drops_.push_back(d);
    }
}

}  // namespace bw
