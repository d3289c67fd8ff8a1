#pragma once
// The game's catch-all for one step: a failure inside it (a missing object,
// an index outside a list, a saved value that cannot be read) ends that step
// silently and the caller goes on with what follows.
//
//   failureEndsStepSilently([&] { animatorOf(girl).setEnabled(false); });
#include <exception>
#include <utility>

namespace bw {

template <typename F>
void failureEndsStepSilently(F&& step)
{
    try {
        std::forward<F>(step)();
    } catch (const std::exception&) {
    }
}

}  // namespace bw
