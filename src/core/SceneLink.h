#pragma once
// A button that loads another scene of the build.
#include "platform/runtime/Script.h"

#include <string>

namespace bw {

class SceneLink : public Script {
public:
    std::string sceneName;

    void Load();

    static void bind(Binder<SceneLink>& b);
};

}  // namespace bw
