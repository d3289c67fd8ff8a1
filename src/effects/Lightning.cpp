// Lightning flashes at random times, with thunder on the object's audio source.
#include "effects/Lightning.h"

#include "platform/input/Random.h"
#include "platform/services/AudioSource.h"

namespace bw {

void Lightning::bind(Binder<Lightning>& b)
{
    b.field("offMin", &Lightning::offMin)
        .field("offMax", &Lightning::offMax)
        .field("onMin", &Lightning::onMin)
        .field("onMax", &Lightning::onMax)
        .field("lightning", &Lightning::lightning)
        .field("Thunder", &Lightning::Thunder);
}

void Lightning::onEnable()
{
    startRoutine("Flashes", Flashes());
}

void Lightning::onDisable()
{
    stopRoutine("Flashes");
    // A flash that lives outside this object would otherwise stay lit until
    // the object is enabled again. One that is this object or above it goes
    // dark with it anyway, and must keep its own active flag.
    GameObject* flash = lightning.tryGet();
    if (flash == nullptr) return;
    for (const GameObject* o = &gameObject(); o != nullptr; o = o->parent().tryGet())
        if (o == flash) return;
    flash->setActive(false);
}

Routine Lightning::Flashes()
{
    co_await wait(randomSource().range(offMin, offMax));
    for (;;) {
        lightning->setActive(true);
        co_await wait(randomSource().range(0.25, 2.0));
        playThunder();
        co_await wait(randomSource().range(onMin, onMax));
        lightning->setActive(false);
        co_await wait(randomSource().range(offMin, offMax));
    }
}

void Lightning::playThunder()
{
    // No clips or no source: the flash goes on silently.
    if (Thunder.empty()) return;
    const std::string& clip = Thunder[randomSource().range(0, Thunder.length())];
    AudioSource* source = gameObject().getComponent<AudioSource>();
    if (source == nullptr) return;
    source->clip = clip;
    source->play();
}

}  // namespace bw
