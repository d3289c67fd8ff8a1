// The city scene's quality script: a lighter scene on devices up to 4095 MB.
#include "city/QualityScript.h"

#include "city/GamePlay.h"
#include "platform/services/Camera.h"
#include "platform/services/Device.h"
#include "platform/services/RenderSettings.h"

namespace bw {

void QualityScript::bind(Binder<QualityScript>& b)
{
    b.field("QualityRef", &QualityScript::QualityRef).required();
}

void QualityScript::onCreate()
{
    if (device().memoryMB() > 4095) return;
    renderSettings().setFog(false);
    GamePlay& g = QualityRef.get();
    g.Directional_Light->intensity = 1;
    g.Directional_Light->shadows = LightShadows::None;
    // The driving camera is a child of the rig.
    Camera* camera = nullptr;
    for (ObjRef child : g.Camera_Rig->children())
        if ((camera = child->getComponentInChildren<Camera>(true)) != nullptr) break;
    if (camera == nullptr) throw MissingReference("'" + g.Camera_Rig->path() + "' has no child camera");
    camera->farClipPlane = 180;
}

}  // namespace bw
