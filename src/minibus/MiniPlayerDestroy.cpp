// Seating a passenger who reaches the mini bus's door.
#include "minibus/MiniPlayerDestroy.h"

#include "core/CrossSceneState.h"
#include "core/SceneTerms.h"
#include "minibus/MiniBusGamePlay.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/FailureEndsStep.h"

namespace bw {

void Mini_Player_Destroy::bind(Binder<Mini_Player_Destroy>& b)
{
    b.field("Mini_GamePlay", &Mini_Player_Destroy::Mini_GamePlay).required()
        .field("Count", &Mini_Player_Destroy::Count);
}

void Mini_Player_Destroy::onTriggerEnter(TriggerShape& other)
{
    static constexpr const char* kTags[] = {"Mini_Bus_01", "Mini_Bus_02", "Mini_Bus_03", "Mini_Bus_04",
                                            "Mini_Bus_05"};
    failureEndsStepSilently([&] {
        const int level = CrossSceneState::LevelNo;
        if (level < 0 || level >= static_cast<int>(std::size(kTags))) return;
        GameObject& walker = other.gameObject();
        if (walker.tag() != kTags[level]) return;
        hide(walker.ref());
        Count += 1;
        // Beyond the last seat the walker is still taken in, with no model to show.
        show(Mini_GamePlay->seats(level)[Count]);
    });
}

}  // namespace bw
