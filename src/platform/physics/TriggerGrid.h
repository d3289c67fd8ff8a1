#pragma once
// The trigger grid: trigger volumes listed in square cells over the ground
// plane, so that a moving collider looks only at the volumes near it.
// Internal to the physics module.
//
// Each cell notes when its volumes last changed: when one came in, left or
// moved its box (`touched`), and when its list last changed (`listed`), as
// ticks of one counter. A collider that searched some cells need not search
// them again while none of them has been touched since; so a volume that
// moves costs only the colliders around it, and one that does not costs
// nothing.
#include "platform/physics/PhysicsState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace bw::detail {

struct GridCell {
    std::vector<ColRec*> items;
    std::uint64_t touched = 0;
    std::uint64_t listed = 0;
};

class TriggerGrid {
public:
    static constexpr double kCell = 8.0;
    static constexpr long long kMaxCells = 1024;

    // floor(v / kCell) clamped to +-1e9, NaN giving 0: truncation stepped
    // down below zero, which is the same integer without a libm call.
    static int cellOf(double v)
    {
        const double q = v / kCell;
        if (std::abs(q) < 1.0e9) {
            const int t = static_cast<int>(q);
            return static_cast<double>(t) > q ? t - 1 : t;
        }
        if (std::isnan(q)) return 0;  // never cast NaN to a cell
        return q < 0 ? -1000000000 : 1000000000;
    }
    static std::uint64_t key(int x, int z)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
    }
    static CellRange rangeOf(const Aabb& box)
    {
        return {cellOf(box.min.x), cellOf(box.min.z), cellOf(box.max.x), cellOf(box.max.z)};
    }
    // Whether rangeOf(box) is r, cheaply where each bound lies in r's cell
    // unclamped (c <= v / kCell < c + 1 is floor(v / kCell) == c).
    [[gnu::always_inline]] static bool hasRange(const Aabb& box, const CellRange& r)
    {
        auto in = [](double v, int c) {
            const double q = v / kCell;
            return q >= c && q < c + 1.0;
        };
        if (in(box.min.x, r.x0) && in(box.min.z, r.z0) && in(box.max.x, r.x1) && in(box.max.z, r.z1)) return true;
        return rangeOf(box) == r;
    }
    // Whether c's box still lies in the cells it is listed in.
    [[gnu::always_inline]] static bool staysListed(const ColRec& c) { return hasRange(c.aabb, c.cells); }

    void insert(ColRec& c);
    void remove(ColRec& c);
    // After c's box changed: moves it to the cells of its new bounds and
    // touches the cells it left, entered or moved in.
    void update(ColRec& c)
    {
        if (staysListed(c))
            touch(c, false);
        else
            relist(c);
    }
    // update() for a box known to stay in its cells.
    void touchListed(const ColRec& c) { touch(c, false); }

    // The tick of the latest change; a search notes it.
    std::uint64_t now() const { return tick_; }
    // Whether a volume came, went or moved, after tick `since`, in the cells
    // of r, which a search found as `cells` (see query).
    template <typename List>
    bool touchedSince(const CellRange& r, const List& cells, std::uint64_t since) const
    {
        return latest(r, cells, &Cell::touched) > since;
    }
    // Whether the lists of those cells changed after tick `since`.
    template <typename List>
    bool relistedSince(const CellRange& r, const List& cells, std::uint64_t since) const
    {
        return latest(r, cells, &Cell::listed) > since;
    }
    // Every volume listed in the cells of r (one listed in several, once per
    // cell); `cells` gets those cells, made if new, so that later checks of
    // them need no lookup.
    template <typename F>
    void query(const CellRange& r, CellList<const GridCell*>& cells, F&& fn)
    {
        cells.clear();
        if (!tooBig(r))
            for (int x = r.x0; x <= r.x1; ++x)
                for (int z = r.z0; z <= r.z1; ++z) cells.push_back(&cells_[key(x, z)]);
        query(r, fn);
    }
    template <typename F>
    void query(const CellRange& r, F&& fn) const
    {
        if (tooBig(r)) {
            // A searcher too big for the grid looks at every cell.
            for (const auto& [k, cell] : cells_)
                for (ColRec* c : cell.items) fn(*c);
        } else {
            for (int x = r.x0; x <= r.x1; ++x)
                for (int z = r.z0; z <= r.z1; ++z) {
                    auto it = cells_.find(key(x, z));
                    if (it == cells_.end()) continue;
                    for (ColRec* c : it->second.items) fn(*c);
                }
        }
        for (ColRec* c : big_.items) fn(*c);
    }

private:
    using Cell = GridCell;

    static bool tooBig(const CellRange& r)
    {
        return static_cast<long long>(r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1) > kMaxCells;
    }
    // Touches the cells c is listed in (and their lists too when `relisted`).
    void touch(const ColRec& c, bool relisted)
    {
        ++tick_;
        auto mark = [&](Cell& cell) {
            cell.touched = tick_;
            if (relisted) cell.listed = tick_;
        };
        if (c.big) {
            mark(big_);
            return;
        }
        for (Cell* cell : c.listedIn) mark(*cell);
    }
    // Moves c to the cells of its bounds.
    void relist(ColRec& c);
    template <typename List>
    std::uint64_t latest(const CellRange& r, const List& cells, std::uint64_t Cell::*field) const
    {
        std::uint64_t t = big_.*field;
        // A search lists its cells unless it is too big for the grid.
        if (cells.empty() && tooBig(r)) {
            for (const auto& [k, cell] : cells_) t = std::max(t, cell.*field);
            return t;
        }
        for (const GridCell* cell : cells) t = std::max(t, cell->*field);
        return t;
    }

    // Cells stay once made, empty or not, so that the tick of a cell a volume
    // left is still there to be read, and searchers may keep pointers to them.
    std::unordered_map<std::uint64_t, Cell> cells_;
    Cell big_;  // volumes too big for the grid, looked at by every search
    std::uint64_t tick_ = 1;
};

}  // namespace bw::detail
