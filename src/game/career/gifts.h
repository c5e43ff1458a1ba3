#pragma once
// Gift boxes on the map: touching one offers a rewarded video and, when one is ready, gives a
// companion to carry or 200 coins.
#include <cstdint>
#include <string>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace cs {

// On every gift box.
class TakeGift : public Component {
public:
    enum class Data : int32_t { RedDragon = 0, BlackDragon = 1, Coins = 2, Man = 3, Dog = 4 };
    static const char* nameOf(Data d);

    RefList<Object> giftModels;  // 0 red dragon, 1 black dragon, 2 coins, 3 dog, 4 man
    Ref<Object> Particles;       // with a ParticleEffect
    Data Give = Data::RedDragon;
    std::string GiveGift;

    void onStart() override;
    void ActiveGift();
};

// On the object that collects gifts: the player.
class TriggerGift : public Component {
public:
    static constexpr int32_t kCoinGift = 200;

    Ref<AudioSource> Item_sound;
    Ref<AudioSource> Coins_sound;
    RefList<Object> giftModels;  // 0 red dragon, 1 black dragon, 3 dog, 4 man
    Ref<Object> Coins;

    void onTriggerEnter(Object& other) override;
    void Given_Gift(int index);
    void Given(int index);
    Sequence coinsAnim();
    Sequence reward();
};

}  // namespace cs
