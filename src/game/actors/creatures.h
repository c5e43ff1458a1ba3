#pragma once
// Creature models brought to life: a dragon driven from the keyboard, a spider that stands,
// idles and changes colour in a loop, and wings that flap audibly while shown.
#include <cstdint>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/visual.h"

namespace cs {

class DragonExample : public Component {
public:
    Ref<Animator> anim;
    // The animator's parameters are looked up by name; these keep their positions in the
    // table of states, as the creature's controller numbers them.
    int32_t IdleSimple = 0, IdleAgressive = 0, IdleRestless = 0, Walk = 0, BattleStance = 0, Bite = 0,
            Drakaris = 0, FlyingFWD = 0, FlyingAttack = 0, Hover = 0, Lands = 0, TakeOff = 0, Die = 0;

    void onStart() override;
    void update() override;

    // The states, "IdleSimple" first, then one per key in the order keys are tested.
    static const std::vector<const char*>& stateNames();

private:
    void only(const char* state);
};

class ControlSpidy : public Component {
public:
    std::vector<Color> color;
    MaterialPtr mat;
    Ref<Animator> anim;
    bool isPlay = false;
    int32_t changeColor = 0;

    void onStart() override;
    void update() override;
    // A loop cut short by hiding the spider starts afresh when it is shown again.
    void onDisable() override { isPlay = true; }

private:
    Sequence Flip();
    void paint(int32_t index);
};

class WingsSound : public Component {
public:
    Ref<AudioSource> Wings_sound;
    void onEnable() override;
    void onDisable() override;
};

}  // namespace cs
