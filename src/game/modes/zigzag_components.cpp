/*
 * Gives scene objects small behaviours that are set through their fields and run from engine
 * callbacks, with no calls between the classes. The touch block reaches other objects by tag and
 * message name, so it needs no knowledge of the receiver's type. The variant switch carries its
 * state from one start to the next through SavedState.
 */
#include "game/modes/zigzag_components.h"

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "services/kit_support.h"

namespace cs {

// Latched here because removeAfterTouches counts down later: a block that starts at 0 stays for
// good, one that starts at 2 goes on the second touch.
void ZIRBlock::onStart() { isRemovable = removeAfterTouches > 0; }

void ZIRBlock::onTriggerEnter(Object& other) {
    // A removed block may still see a touch in the physics steps left in its last frame.
    if (other.tag() != touchTargetTag || object().destroyPending()) return;
    World& world = engine().world();
    for (const TouchFunction& f : touchFunctions) {
        if (f.targetTag.empty() || f.functionName.empty()) continue;
        if (Object* target = world.findWithTag(f.targetTag)) target->sendMessage(f.functionName, f.functionParameter);
    }
    if (SimpleAnimation* anim = object().get<SimpleAnimation>(); anim && !hitAnimation.empty()) {
        anim->stop();
        anim->play(hitAnimation);
    }
    if (isRemovable && --removeAfterTouches <= 0) {
        instantiate(deathEffect, object().position(), glm::quat(1, 0, 0, 0));
        world.destroy(object());
    }
    if (!soundSourceTag.empty()) playOnTagged(world, soundSourceTag, soundHit);
}

void ZIRLockRotation::onStart() { initialRotation = object().rotation(); }

void ZIRLockRotation::lateUpdate() { object().setRotation(initialRotation); }

void ZIRRemoveAfterTime::update() {
    if (object().destroyPending()) return;
    removeAfter -= engine().clock().deltaTime();
    if (removeAfter <= 0) engine().world().destroy(object());
}

void ZIRSwitchObjects::onStart() {
    SavedState& saved = engine().state();
    switchIndex = saved.getInt(saveKey, switchIndex);
    for (std::size_t i = 0; i < switchObjects.size(); ++i)
        setActive(switchObjects.at(i), static_cast<int64_t>(i) == switchIndex);
    // What is saved is the index for the next start: with three objects 0 stores 1, 1 stores 2,
    // and 2 wraps to 0.
    const int64_t last = static_cast<int64_t>(switchObjects.size()) - 1;
    switchIndex = switchIndex < last ? switchIndex + 1 : 0;
    saved.setInt(saveKey, switchIndex);
}

void ZIRTextByPlatform::onStart() {
    Label* label = object().get<Label>();
    if (!label) return;
    switch (engine().device().kind()) {
        case DeviceKind::Desktop:
            label->setText(computerText);
            break;
        case DeviceKind::Phone:
            label->setText(mobileText);
            break;
    }
}

}  // namespace cs
