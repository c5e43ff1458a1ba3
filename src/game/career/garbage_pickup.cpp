/*
 * Runs one trash box at a time from detection to its return. GarbageAttach senses a box ahead,
 * brakes the truck, takes away the player's control and leaves the box's weight and objects in
 * GameManager. AttachDumper then swaps the road box for the one on the truck and starts wait(),
 * which after the cycle time opens and closes the door, detaches the box and so completes whatever
 * the player has not done by hand. The door and detach steps can therefore run twice for one box,
 * and boxCounted_ keeps its weight from being added twice.
 */
#include "game/career/garbage_pickup.h"

#include <string>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "game/career/game_manager.h"
#include "game/career/vehicle_body.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"

namespace cs {

Ref<GarbageAttach> GarbageAttach::instance;

namespace {

// Takes the sound as a member function pointer, so callers need no check of their own; without a
// SoundManager the call is silent.
void sound(void (SoundManager::*op)()) {
    if (SoundManager* s = SoundManager::Instance.get()) (s->*op)();
}

void showAll(const RefList<Object>& list, bool show) {
    for (const auto& r : list) setActive(r, show);
}

void setAnimBool(const Ref<Object>& o, const char* param, bool v) {
    if (auto* a = componentOf<Animator>(o)) a->setBool(param, v);
}

}  // namespace

// ---- Sensor ---------------------------------------------------------------------------------

void GarbageAttach::onCreate() {
    // The first sensor created stays the shared one.
    if (!instance) instance = this;
}

void GarbageAttach::update() {
    GameManager* gm = GameManager::Instance.get();
    Object* hit = sense(object(), kReach);
    if (!hit) {
        // With nothing in reach, the notices from an earlier hit are taken down again.
        if (gm) setActive(t_fulluLoaded, false);
        setActive(t_fill, false);
        return;
    }
    if (hit->tag() == "attach") {
        if (!gm) return;
        // A truck at its capacity, or already carrying what the level still needs, is not stopped:
        // it gets the notice and drives on.
        if (gm->weight_colleted >= static_cast<float>(gm->truckCapacity) ||
            gm->weight_colleted >= GameManager::i_totalWeight) {
            setActive(t_fulluLoaded, true);
            return;
        }
        const Ref<Object> truck = gm->vehicle.at(keys::SelectIem.get(engine().state()));
        // Room to brake: up to a hand's width short of the box's near side.
        float room = 0;
        // Measured along the truck's forward direction, with half the box's shorter side taken
        // off. A centre 1.8 ahead of a box 1.2 by 0.8 leaves 1.8 - 0.4 - 0.15 = 1.25. Without a
        // box collider the room stays 0.
        if (const auto* c = hit->get<BoxCollider>())
            room = glm::dot(hit->position() - object().position(), object().forward()) -
                   std::min(c->size.x, c->size.z) / 2 - 0.15f;
        brakeToStop(truck, room);
        // Control comes back in wait(), so the player cannot drive off between the stop and the
        // end of the cycle.
        setControllable(truck, false);
        if (auto* box = hit->get<GarbageHide>()) {
            // AttachDumper hides this garbage model and DumperDoorClose adds this weight, so both
            // must be stored before the Attach button appears.
            gm->current_garbageWeight = box->garbageWeight;
            gm->gameobjectEmpty = box->garbage;
        }
        gm->gameobjectCollide = hit;
        setActive(gm->DumberAttactButton, true);
        // From now on the sensor looks through this box.
        disableBoxCollider(*hit);
    } else if (hit->tag() == "Fill") {
        setActive(t_fill, true);
    }
}

// ---- The cycle ------------------------------------------------------------------------------

void GarbageTruckHandle::onStart() { i_selectTruck = keys::SelectIem.get(engine().state()); }

// Starts the cycle. The truck is frozen, the box at the road side disappears and its counterpart
// on the truck appears, so that it looks as if the same box were being lifted.
void GarbageTruckHandle::AttachDumper() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    sound(&SoundManager::PlayAttachSound);
    setActive(gm->gameobjectEmpty, false);
    setActive(gm->hookSlider, false);
    freeze(gm->vehicle.at(i_selectTruck));
    setActive(gm->vehicleAnimCamera.at(i_selectTruck), true);
    setActive(gm->gameobjectCollide, false);
    setActive(gm->vehicleTrash.at(i_selectTruck), true);
    setActive(gm->DumberAttactButton, false);
    // A new box is on the hook, so the next door close may count again. This has to happen before
    // wait() starts.
    boxCounted_ = false;
    if (GarbageAttach* sensor = GarbageAttach::instance.get())
        if (auto* anim = componentOf<Animator>(sensor->garbageAnim)) {
            // wait() disables the animator at the end of each cycle, so it must be enabled before
            // it can play again.
            anim->setEnabled(true);
            anim->play("Base Layer.garbageTruck");
        }
    setText(gm->t_tautorail, "Move Trash box at the top of truck using slider");
    start(wait());
}

// Finishes the cycle whether or not the player pressed the buttons. The order matters: closing
// adds the weight if that has not happened yet, and DeAttach comes last because it clears the
// is_domperOpen flag that DumperDoorOpen sets.
Sequence GarbageTruckHandle::wait() {
    co_await seconds(kCycleSeconds);
    if (GameManager* gm = GameManager::Instance.get()) {
        const Ref<Object> truck = gm->vehicle.at(keys::SelectIem.get(engine().state()));
        release(truck);
        setControllable(truck, true);
    }
    DumperDoorOpen();
    DumperDoorClose();
    DeAttach();
    if (GarbageAttach* sensor = GarbageAttach::instance.get())
        if (auto* anim = componentOf<Animator>(sensor->garbageAnim)) anim->setEnabled(false);
    if (GameManager* gm = GameManager::Instance.get()) setActive(gm->hookSlider, false);
}

void GarbageTruckHandle::DumperDoorOpen() {
    sound(&SoundManager::PlayDoorCloseSound);
    setAnimBool(truckGarbage_dumper.at(i_selectTruck), "is_dumper_open", true);
    if (GameManager* gm = GameManager::Instance.get()) {
        // While this is set, lowering the hook slider offers De-Attach, and the two delayed
        // sequences at the end may show their controls.
        gm->is_domperOpen = true;
        setActive(gm->DumberDoorOpenButton, false);
    }
}

void GarbageTruckHandle::DumperDoorClose() {
    sound(&SoundManager::PlayDoorCloseSound);
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    // The cycle closes the door 7 s after Attach even when the player closed it already: the
    // box's garbage went in once.
    const bool count = !boxCounted_;
    boxCounted_ = true;
    auto weightLabel = [gm] {
        setText(gm->weightText, text::floatText(gm->weight_colleted) + "/" +
                                    std::to_string(static_cast<int32_t>(GameManager::i_totalWeight)));
    };
    auto showWayToYard = [&](const Ref<Object>& notice) {
        showAll(roomEnterence, true);
        setActive(backAttachment.at(i_selectTruck), true);
        setActive(arrow, true);
        setActive(notice, true);
        invoke(&GarbageTruckHandle::HideText, 5);
    };
    if (count) {
        // With a capacity of 300, a load of 250 and a box of 100, the sum of 350 is cut to 300.
        // Capacity is tested before the target, so when both are reached the capacity notice
        // appears.
        gm->weight_colleted += gm->current_garbageWeight;
        weightLabel();
        if (gm->weight_colleted >= static_cast<float>(gm->truckCapacity)) {
            gm->weight_colleted = static_cast<float>(gm->truckCapacity);  // what does not fit is lost
            weightLabel();
            showWayToYard(dropText01);
        } else if (gm->weight_colleted >= GameManager::i_totalWeight) {
            showWayToYard(dropText);
        }
    }
    const Ref<Object> dumper = truckGarbage_dumper.at(i_selectTruck);
    // The two door parameters are separate, so one is lowered as the other is raised.
    setAnimBool(dumper, "is_dumper_open", false);
    setAnimBool(dumper, "is_dumper_close", true);
    setActive(gm->DumberDoorCloseButton, false);
    // One load stage per emptied box, as far as the truck has stages.
    if (count && static_cast<std::size_t>(gm->stone_counter) < gm->truck1_stone.size()) {
        if (i_selectTruck == 0)
            setActive(gm->truck1_stone.at(gm->stone_counter), true);
        else if (i_selectTruck == 1)
            setActive(gm->truck2_stone.at(gm->stone_counter), true);
        ++gm->stone_counter;
    }
}

void GarbageTruckHandle::HideText() {
    // Hides both notices, since either of them may have been shown.
    setActive(dropText, false);
    setActive(dropText01, false);
}

// Reverses AttachDumper: the box on the truck goes, the hook returns to zero pitch and the driving
// camera takes over. The road box itself returns only 5 s later, in HideTautorail.
void GarbageTruckHandle::DeAttach() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    sound(&SoundManager::PlayAttachSound);
    setActive(gm->gameobjectEmpty, true);
    gm->is_domperplace = true;
    setActive(gm->hookSlider, false);
    setActive(gm->DumberDeAttactButton, false);
    release(gm->vehicle.at(i_selectTruck));
    setActive(gm->vehicleTrash.at(i_selectTruck), false);
    gm->vehicleHook.at(i_selectTruck).with([](Object& hook) {
        const glm::vec3 e = hook.euler();
        hook.setEuler({0, e.y, e.z});
    });
    setActive(gm->vehicleAnimCamera.at(i_selectTruck), false);
    setActive(gm->vehicleCamera.at(i_selectTruck), true);
    // With both flags down, the next box starts from the closed state, and a delayed sequence
    // still waiting shows nothing.
    gm->is_domperOpen = false;
    gm->is_domperplace = false;
    setText(gm->t_tautorail, "Attach other trash boxes to collect total weight");
    invoke(&GarbageTruckHandle::HideTautorail, 5);
}

void GarbageTruckHandle::HideTautorail() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    setActive(gm->gameobjectCollide, true);
    // The changed tag keeps the sensor's attach branch from taking an emptied box a second time.
    gm->gameobjectCollide.with([](Object& box) { box.setTag("Fill"); });
    setActive(gm->tautorial_bar, false);
}

// The garbage is visible in the truck from 2 s to 4 s after the start; the close button is offered
// after that.
Sequence GarbageTruckHandle::ShowDoorCloseBtn() {
    co_await seconds(1);
    sound(&SoundManager::PlayGarbageThrowSound);
    co_await seconds(1);
    setActive(truckGarbage.at(i_selectTruck), true);
    co_await seconds(2);
    setActive(truckGarbage.at(i_selectTruck), false);
    // Only while the door stands open: once the cycle has put the box back, a late door-close
    // button would count it again.
    if (GameManager* gm = GameManager::Instance.get(); gm && gm->is_domperOpen) {
        setActive(gm->DumberDoorCloseButton, true);
        setText(gm->t_tautorail, "Press door close button to close door of trash");
    }
}

Sequence GarbageTruckHandle::ShowHookSlider() {
    co_await seconds(3);
    // Clears what the last DumperDoorClose raised, so that the next close sets the parameter
    // afresh.
    setAnimBool(truckGarbage_dumper.at(i_selectTruck), "is_dumper_close", false);
    // Only while the box still hangs on the hook (the cycle may have put it back meanwhile).
    if (GameManager* gm = GameManager::Instance.get(); gm && gm->is_domperOpen) {
        setActive(gm->hookSlider, true);
        setText(gm->t_tautorail, "Bring trash back to it position using hook Slider");
    }
}

}  // namespace cs
