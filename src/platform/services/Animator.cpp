// Setting an animator's bools and triggers, and the error for an undeclared
// name.
#include "platform/services/Animator.h"

#include "platform/runtime/World.h"

#include <algorithm>

namespace bw {

// Setters and state queries pass through declared, which searches the parameters list and logs on
// a miss, so an undeclared name never gets an entry. Bools and triggers share onSince_, whose
// times stay behind after a switch-off. That is why onSince looks at the current state before it
// gives out a time.
bool Animator::hasParameter(std::string_view name) const
{
    return std::find(parameters.begin(), parameters.end(), name) != parameters.end();
}

bool Animator::declared(std::string_view name) const
{
    if (hasParameter(name)) return true;
    log().errorf("Animator on '{}': parameter '{}' does not exist", gameObject().path(), name);
    return false;
}

void Animator::setBool(std::string_view name, bool value)
{
    if (!declared(name)) return;
    const auto it = bools_.find(name);
    // Must run before the new value is stored, as it compares with the old one. Only a change from
    // off to on stamps the time: true at 2.0 and again at 2.5 keeps 2.0.
    if (value && (it == bools_.end() || !it->second)) onSince_.insert_or_assign(std::string(name), world().time().time());
    bools_.insert_or_assign(std::string(name), value);
}

bool Animator::getBool(std::string_view name) const
{
    if (!declared(name)) return false;
    const auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::setTrigger(const std::string& name)
{
    // The insert reports false for a trigger already set, so setting it again keeps the first
    // time.
    if (declared(name) && triggers_.insert(name).second) onSince_.insert_or_assign(name, world().time().time());
}

void Animator::resetTrigger(const std::string& name)
{
    if (declared(name)) triggers_.erase(name);
}

bool Animator::isTriggerSet(std::string_view name) const
{
    return declared(name) && triggers_.contains(name);
}

double Animator::onSince(std::string_view name) const
{
    const auto b = bools_.find(name);
    if (!(b != bools_.end() && b->second) && !triggers_.contains(name)) return -1;
    const auto it = onSince_.find(name);
    return it != onSince_.end() ? it->second : -1;
}

void Animator::bind(Binder<Animator>& b)
{
    b.field("parameters", &Animator::parameters);
    b.op("SetTrigger", &Animator::setTrigger).op("ResetTrigger", &Animator::resetTrigger);
}

}  // namespace bw
