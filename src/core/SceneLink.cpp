// Loading the named scene when its button is pressed.
#include "core/SceneLink.h"

#include "platform/scene/SceneManager.h"

namespace bw {

void SceneLink::bind(Binder<SceneLink>& b)
{
    b.field("sceneName", &SceneLink::sceneName);
    b.op("Load", &SceneLink::Load);
}

void SceneLink::Load()
{
    SceneManager::of(world()).loadScene(sceneName);
}

}  // namespace bw
