#pragma once
// The zigzag scene's small components: touch blocks (pickups and other touchable objects that
// call named operations), a rotation lock, a timed removal, the scenery variant switch and the
// start prompt that suits the device.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"
#include "game/core/saved_keys.h"

namespace cs {

class ZIRBlock : public Component {
public:
    struct TouchFunction {
        std::string functionName = "ChangeScore";
        std::string targetTag = "GameController";
        float functionParameter = 100;
    };

    std::string touchTargetTag = "Player";
    std::vector<TouchFunction> touchFunctions;
    int32_t removeAfterTouches = 0;
    bool isRemovable = false;
    std::string hitAnimation;
    std::string soundHit;
    std::string soundSourceTag = "GameController";
    Ref<Object> deathEffect;

    void onStart() override;
    void onTriggerEnter(Object& other) override;
};

class ZIRLockRotation : public Component {
public:
    glm::quat initialRotation{1, 0, 0, 0};
    void onStart() override;
    void lateUpdate() override;
};

class ZIRRemoveAfterTime : public Component {
public:
    float removeAfter = 1;
    void update() override;
};

class ZIRSwitchObjects : public Component {
public:
    RefList<Object> switchObjects;
    int32_t switchIndex = 0;
    std::string saveKey = keys::TimesOfDay.name;
    void onStart() override;
};

class ZIRTextByPlatform : public Component {
public:
    std::string computerText = "CLICK TO START";
    std::string mobileText = "TAP TO START";
    std::string consoleText = "PRESS 'A' TO START";
    void onStart() override;
};

}  // namespace cs
