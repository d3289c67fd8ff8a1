#pragma once
// How the scene's surroundings are lit and drawn: the sky, fog and ambient light.
#include "platform/services/Assets.h"

namespace bw {

class RenderSettings : public EngineSystem {
public:
    MaterialRef skybox() const { return skybox_; }
    void setSkybox(MaterialRef material) { skybox_ = std::move(material); }

    bool fog() const { return fog_; }
    void setFog(bool on) { fog_ = on; }
    double fogDensity() const { return fogDensity_; }
    void setFogDensity(double density);  // 0 or more
    Color fogColor() const { return fogColor_; }
    void setFogColor(const Color& color) { fogColor_ = color; }

    Color ambientSkyColor() const { return ambientSkyColor_; }
    void setAmbientSkyColor(const Color& color) { ambientSkyColor_ = color; }
    double ambientIntensity() const { return ambientIntensity_; }
    void setAmbientIntensity(double intensity);  // 0 or more

private:
    MaterialRef skybox_;
    bool fog_ = false;
    double fogDensity_ = 0.01;
    Color fogColor_{0.5, 0.5, 0.5, 1};
    Color ambientSkyColor_{0.21, 0.23, 0.26, 1};
    double ambientIntensity_ = 1;
};

}  // namespace bw
