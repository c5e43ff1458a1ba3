/*
 * Dresses each gift box as the one gift it holds, and handles the player touching it. At start a
 * box turns its enum value into a name, and from then on that name is what the box's model choice
 * and the collector compare. A touch with a rewarded video ready hides the box, opens the video
 * and then swaps the carried companion or runs the timed coin sequence. With no video ready, a
 * notice shows for a moment and the box stays.
 */
#include "game/career/gifts.h"

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/ads/admob_ads_manager.h"
#include "game/career/game_manager.h"
#include "game/core/saved_keys.h"

namespace cs {

// These strings must match kDisplay and kOrder letter for letter, since both lists are compared
// with GiveGift as text.
const char* TakeGift::nameOf(Data d) {
    switch (d) {
        case Data::RedDragon:
            return "RedDragon";
        case Data::BlackDragon:
            return "BlackDragon";
        case Data::Coins:
            return "Coins";
        case Data::Man:
            return "Man";
        case Data::Dog:
            return "Dog";
    }
    return "";
}

void TakeGift::onStart() {
    if (auto* fx = componentOf<ParticleEffect>(Particles)) fx->play();
    ActiveGift();
}

void TakeGift::ActiveGift() {
    for (const auto& m : giftModels) setActive(m, false);
    GiveGift = nameOf(Give);
    // The display order puts the dog before the man, the reverse of the enumeration.
    static constexpr const char* kDisplay[] = {"RedDragon", "BlackDragon", "Coins", "Dog", "Man"};
    // The position in kDisplay is the model's index: Dog, value 4 in the enumeration, shows
    // giftModels[3], and Man, value 3, shows giftModels[4].
    for (int i = 0; i < 5; ++i)
        if (GiveGift == kDisplay[i]) setActive(giftModels.at(i), true);
}

void TriggerGift::onTriggerEnter(Object& other) {
    const TakeGift* gift = other.get<TakeGift>();
    if (!gift) return;
    log().info("Gift touched: {}", gift->GiveGift);
    static constexpr const char* kOrder[] = {"RedDragon", "BlackDragon", "Coins", "Dog", "Man"};
    // Stays null unless the object is tagged "Gift" and its name is in the list, and then nothing
    // is offered or given.
    const char* given = nullptr;
    for (const char* name : kOrder)
        if (other.tag() == "Gift" && gift->GiveGift == name) {
            given = name;
            break;
        }
    if (given) {
        if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get()) {
            if (ads->IsRewardedAdReady()) {
                other.setActive(false);
                keys::giveReward.set(engine().state(), 6);
                ads->ShowRewardedVideoBtnEvent();
                const std::string g = given;
                // Index 2 is left out because coins have no companion to carry; they are paid by
                // coinsAnim instead.
                if (g == "RedDragon") Given_Gift(0);
                if (g == "BlackDragon") Given_Gift(1);
                if (g == "Dog") Given_Gift(3);
                if (g == "Man") Given_Gift(4);
                if (g == "Coins") start(coinsAnim());
            } else {
                start(reward());
            }
        }
    }
    // Outside the checks above, so it plays for every touched object with a TakeGift, whichever
    // branch ran.
    Item_sound.with([](AudioSource& s) { s.play(); });
}

void TriggerGift::Given_Gift(int index) {
    for (const auto& m : giftModels) setActive(m, false);
    setActive(giftModels.at(index), true);
}

void TriggerGift::Given(int index) { Given_Gift(index); }

Sequence TriggerGift::coinsAnim() {
    Coins_sound.with([](AudioSource& s) { s.play(); });
    setActive(Coins, true);
    co_await seconds(1.5);
    setActive(Coins, false);
    // Paid after the wait, so the balance rises by 200 as the coins disappear.
    keys::TotalCash.add(engine().state(), kCoinGift);
}

Sequence TriggerGift::reward() {
    GameManager* gm = GameManager::Instance.get();
    // Held across the wait, so the object hidden afterwards is the same one that was shown.
    Ref<Object> notice = gm ? gm->Reward_Not : Ref<Object>{};
    setActive(notice, true);
    co_await seconds(1.5);
    setActive(notice, false);
}

}  // namespace cs
