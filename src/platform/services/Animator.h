#pragma once
// The parameters scripts drive an animation with: bools and triggers,
// declared by name in the scene. Using a name not declared logs one error
// naming the object and the parameter, and changes nothing.
#include "platform/runtime/Binding.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace bw {

class Animator : public Component {
public:
    List<std::string> parameters;  // the declared names

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;  // false for an undeclared name
    // A trigger stays set until reset (nothing consumes it yet).
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool isTriggerSet(std::string_view name) const;
    bool hasParameter(std::string_view name) const;
    // The game time a parameter was last switched on (a bool set true, a
    // trigger set) while it is on now; negative while it is off. A model's
    // animation of that name plays from then.
    double onSince(std::string_view name) const;

    static void bind(Binder<Animator>& b);

private:
    bool declared(std::string_view name) const;  // logs when not

    std::map<std::string, bool, std::less<>> bools_;
    std::set<std::string, std::less<>> triggers_;
    std::map<std::string, double, std::less<>> onSince_;
};

}  // namespace bw
