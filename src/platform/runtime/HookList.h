#pragma once
// The components one per-frame hook (onUpdate, onFixedUpdate, onLateUpdate)
// is called on: only live ones (enabled, on an active object), in creation
// order, so a frame walks no inactive component. Internal to the world.
//
// A walk calls, in creation order, each component created before the walk
// began that is live and started when the walk reaches it; a hook may
// enable or disable others during the walk, and the list follows at once.
#include "platform/runtime/Component.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bw {

class HookList {
public:
    explicit HookList(std::uint8_t bit) : bit_(bit) {}

    // c has just become live.
    void add(Component& c)
    {
        if (c.listed_ & bit_) return;  // still listed from before it was disabled
        c.listed_ |= bit_;
        if (!items_.empty() && items_.back()->order_ > c.order_) unsorted_ = true;
        items_.push_back(&c);
        changed_ = true;
    }
    // A listed component has stopped being live, or has been destroyed.
    void dropped() { changed_ = true; }

    // Takes out the components that are no longer live, and restores the order.
    void refresh()
    {
        if (!changed_) return;
        std::erase_if(items_, [this](Component* c) {
            const bool gone = !c->live_ || c->destroyed_;
            if (gone) c->listed_ &= static_cast<std::uint8_t>(~bit_);
            return gone;
        });
        if (unsorted_)
            std::sort(items_.begin(), items_.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
        unsorted_ = false;
        changed_ = false;
    }

    // fn(component) on each component created before order `limit`, as above.
    template <typename F>
    void walk(std::uint64_t limit, F&& fn)
    {
        refresh();
        // Sorted by order, so the walk ends before the first one created after it began.
        auto endOf = [&] {
            return static_cast<std::size_t>(
                std::lower_bound(items_.begin(), items_.end(), limit,
                                 [](const Component* c, std::uint64_t order) { return c->order_ < order; }) -
                items_.begin());
        };
        std::size_t end = items_.empty() || items_.back()->order_ < limit ? items_.size() : endOf();
        for (std::size_t i = 0; i < end;) {
            Component* c = items_[i++];
            if (!c->live_ || c->destroyed_ || !c->started_) continue;
            fn(*c);
            if (changed_) {
                const std::uint64_t last = c->order_;
                refresh();
                i = static_cast<std::size_t>(
                    std::upper_bound(items_.begin(), items_.end(), last,
                                     [](std::uint64_t order, const Component* x) { return order < x->order_; }) -
                    items_.begin());
                end = endOf();
            }
        }
    }

    std::size_t size() const { return items_.size(); }

private:
    std::vector<Component*> items_;
    std::uint8_t bit_;
    bool changed_ = false;
    bool unsorted_ = false;
};

}  // namespace bw
