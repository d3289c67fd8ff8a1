#pragma once
// Checked references to scene objects and their components, and checked
// lists. A reference to a missing or destroyed object, or an index outside
// a list, throws instead of dangling.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace bw {

class GameObject;
class Component;

// Thrown when a script follows a reference to an object that is not there.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when a script indexes a list outside its bounds.
class IndexOutOfRange : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// A handle to a scene object: the object's slot, and a stamp of the slot's
// generation above its world's slot. A destroyed object's slot gets a new
// generation, so old handles see it gone; a world compares the whole stamp,
// so it finds no other world's objects. Eight bytes.
class ObjRef {
public:
    static constexpr std::uint32_t kWorldBits = 8;
    // World slot 0 names no world: a real handle's stamp is never 0.
    static constexpr std::uint32_t kWorldSlots = 1u << kWorldBits;

    constexpr ObjRef() = default;
    constexpr ObjRef(std::uint32_t index, std::uint32_t stamp) : index_(index), stamp_(stamp) {}

    bool isNull() const { return stamp_ == 0; }
    // True while the object exists (a destroy takes effect at the end of the frame).
    bool alive() const { return tryGet() != nullptr; }
    explicit operator bool() const { return alive(); }

    GameObject* tryGet() const noexcept;
    GameObject& get() const;  // throws MissingReference
    GameObject* operator->() const { return &get(); }
    GameObject& operator*() const { return get(); }

    std::uint32_t index() const { return index_; }
    std::uint32_t world() const { return stamp_ & (kWorldSlots - 1); }
    std::uint32_t generation() const { return stamp_ >> kWorldBits; }
    std::uint32_t stamp() const { return stamp_; }
    bool operator==(const ObjRef&) const = default;

private:
    std::uint32_t index_ = 0;
    std::uint32_t stamp_ = 0;
};
static_assert(sizeof(ObjRef) == 8, "handles are copied everywhere: keep them two words of 32 bits");

// A checked reference to a component. Components live exactly as long as
// their object, so the object's handle guards the pointer.
template <typename T>
class CompRef {
public:
    CompRef() = default;
    CompRef(T* component);  // defined in GameObject.h
    CompRef(T& component) : CompRef(&component) {}

    bool isNull() const { return ptr_ == nullptr; }
    bool alive() const { return ptr_ != nullptr && object_.alive(); }
    explicit operator bool() const { return alive(); }

    T* tryGet() const noexcept { return alive() ? ptr_ : nullptr; }
    T& get() const
    {
        if (ptr_ == nullptr) throw MissingReference("reference to a component that was never assigned");
        object_.get();  // throws if the object is gone
        return *ptr_;
    }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }
    ObjRef object() const { return object_; }
    // The component, unchecked: for a caller that checks object() itself.
    T* pointer() const { return ptr_; }
    bool operator==(const CompRef& o) const { return ptr_ == o.ptr_ && object_ == o.object_; }

private:
    ObjRef object_;
    T* ptr_ = nullptr;
};

// A vector whose element access is checked.
template <typename T>
class List {
public:
    List() = default;
    List(std::initializer_list<T> items) : items_(items) {}
    explicit List(std::vector<T> items) : items_(std::move(items)) {}

    T& operator[](long long i) { return items_[check(i)]; }
    const T& operator[](long long i) const { return items_[check(i)]; }
    T& at(long long i) { return items_[check(i)]; }
    const T& at(long long i) const { return items_[check(i)]; }

    std::size_t size() const { return items_.size(); }
    int length() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    void push_back(T v) { items_.push_back(std::move(v)); }
    void clear() { items_.clear(); }
    void resize(std::size_t n) { items_.resize(n); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::vector<T>& items() { return items_; }
    const std::vector<T>& items() const { return items_; }

private:
    std::size_t check(long long i) const
    {
        if (i < 0 || static_cast<std::size_t>(i) >= items_.size())
            throw IndexOutOfRange("index " + std::to_string(i) + " outside a list of " +
                                  std::to_string(items_.size()));
        return static_cast<std::size_t>(i);
    }
    std::vector<T> items_;
};

using ObjList = List<ObjRef>;

}  // namespace bw
