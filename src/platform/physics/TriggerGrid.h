#pragma once
// The trigger grid: trigger volumes listed in square cells over the ground
// plane, so that a moving collider looks only at the volumes near it.
// Internal to the physics module.
#include "platform/physics/PhysicsState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace bw::detail {

// Volumes are listed in a grid of square cells over the ground plane; a
// moving collider looks only at the cells its bounds cover. Volumes too big
// for the grid are kept aside and looked at by every query.
class TriggerGrid {
public:
    static constexpr double kCell = 16.0;
    static constexpr long long kMaxCells = 1024;

    static int cellOf(double v)
    {
        double c = std::floor(v / kCell);
        return static_cast<int>(std::clamp(c, -1.0e9, 1.0e9));
    }
    static std::uint64_t key(int x, int z)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
    }

    void insert(ColRec& c);
    void remove(ColRec& c);
    // Moves c to the cells of its new bounds; true when they differ.
    bool update(ColRec& c);
    template <typename F>
    void query(const Aabb& box, F&& fn) const
    {
        const int x0 = cellOf(box.min.x), x1 = cellOf(box.max.x);
        const int z0 = cellOf(box.min.z), z1 = cellOf(box.max.z);
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                auto it = cells_.find(key(x, z));
                if (it == cells_.end()) continue;
                for (ColRec* c : it->second) fn(*c);
            }
        for (ColRec* c : big_) fn(*c);
    }

private:
    std::unordered_map<std::uint64_t, std::vector<ColRec*>> cells_;
    std::vector<ColRec*> big_;
};

}  // namespace bw::detail
