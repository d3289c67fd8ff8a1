// The trigger grid's lists: volumes put in, taken out and moved between
// cells, each change touching the cells concerned.
#include "platform/physics/TriggerGrid.h"

namespace bw::detail {

void TriggerGrid::insert(ColRec& c)
{
    c.cells = rangeOf(c.aabb);
    c.big = tooBig(c.cells);
    c.listedIn.clear();
    if (c.big) {
        big_.items.push_back(&c);
    } else {
        for (int x = c.cells.x0; x <= c.cells.x1; ++x)
            for (int z = c.cells.z0; z <= c.cells.z1; ++z) {
                Cell& cell = cells_[key(x, z)];
                cell.items.push_back(&c);
                c.listedIn.push_back(&cell);
            }
    }
    touch(c, true);
}

void TriggerGrid::remove(ColRec& c)
{
    if (c.big) {
        std::erase(big_.items, &c);
    } else {
        for (Cell* cell : c.listedIn) std::erase(cell->items, &c);
    }
    touch(c, true);
    c.cells = {};
    c.big = false;
    c.listedIn.clear();
}

void TriggerGrid::relist(ColRec& c)
{
    remove(c);
    insert(c);
}

}  // namespace bw::detail
