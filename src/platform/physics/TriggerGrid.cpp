// The trigger grid's lists: volumes put in, taken out and moved between cells.
#include "platform/physics/TriggerGrid.h"

namespace bw::detail {

void TriggerGrid::insert(ColRec& c)
{
    c.cellX0 = cellOf(c.aabb.min.x);
    c.cellZ0 = cellOf(c.aabb.min.z);
    c.cellX1 = cellOf(c.aabb.max.x);
    c.cellZ1 = cellOf(c.aabb.max.z);
    if (static_cast<long long>(c.cellX1 - c.cellX0 + 1) * (c.cellZ1 - c.cellZ0 + 1) > kMaxCells) {
        big_.push_back(&c);
        return;
    }
    for (int x = c.cellX0; x <= c.cellX1; ++x)
        for (int z = c.cellZ0; z <= c.cellZ1; ++z) cells_[key(x, z)].push_back(&c);
}

void TriggerGrid::remove(ColRec& c)
{
    if (std::erase(big_, &c) > 0) {
        c.cellX1 = c.cellX0 - 1;
        return;
    }
    for (int x = c.cellX0; x <= c.cellX1; ++x)
        for (int z = c.cellZ0; z <= c.cellZ1; ++z) {
            auto it = cells_.find(key(x, z));
            if (it == cells_.end()) continue;
            std::erase(it->second, &c);
            if (it->second.empty()) cells_.erase(it);
        }
    c.cellX1 = c.cellX0 - 1;
}

bool TriggerGrid::update(ColRec& c)
{
    if (cellOf(c.aabb.min.x) == c.cellX0 && cellOf(c.aabb.min.z) == c.cellZ0 && cellOf(c.aabb.max.x) == c.cellX1 &&
        cellOf(c.aabb.max.z) == c.cellZ1)
        return false;
    remove(c);
    insert(c);
    return true;
}

}  // namespace bw::detail
