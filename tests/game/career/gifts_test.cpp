// Gift boxes on the map, with the ad manager on a scripted network.
#include "game/career/gifts.h"

#include "engine/audio.h"
#include "game/core/saved_keys.h"
#include "scenes/build_list.h"
#include "support/ads_fixture.h"

namespace cs::test {

// Runs the real Game_Play scene and hands gift boxes straight to the player's trigger, so no
// walking or collision is needed to collect one.
class GiftTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The ad manager is in place before the scene loads, and the network finishes its
        // initialisation after the scene's first frame.
        addAdManager(engine);
        scenes::registerScenes(engine);
        engine.loadSceneNow(*engine.scenePosition("Game_Play"));
        frames(1);
        net.finishInit();
    }
    // The name must exist in the world, hidden objects included, as the result is dereferenced
    // straight away.
    Object& need(const std::string& name) { return *engine.world().findAny(name); }
    bool isShown(const std::string& name) { return need(name).shown(); }
    void videoReady(bool ready) { net.setReady(AdFormat::Rewarded, cfg.rewardedAdUnitId, ready); }
    // The gift box with the given gift, by its display.
    Object& boxWith(TakeGift::Data d) {
        // Searches by gift and not by number, so the tests do not depend on which box holds what.
        // A gift found in no box ends the test with the exception.
        for (int i = 0; i < 5; ++i) {
            Object& b = need("gift[" + std::to_string(i) + "]");
            if (b.get<TakeGift>()->Give == d) return b;
        }
        throw std::runtime_error("no such gift");
    }
    void touch(Object& box) { need("player").get<TriggerGift>()->onTriggerEnter(box); }
    bool companion(int i) { return need("player").get<TriggerGift>()->giftModels.at(i).get()->activeSelf(); }
    int itemSounds() { return static_cast<int>(need("player").get<TriggerGift>()->Item_sound.get()->playCount()); }
};

// Display 2 belongs to the coins, which pay after an animation and have their own test. For the
// other gifts the same index is expected on the box and on the player's companion.
TEST_F(GiftTest, EachBoxShowsItsGiftAndATouchWithAVideoReadyGivesIt) {
    struct Case {
        TakeGift::Data gift;
        int display;  // the box's own display, and the companion the player gets
    };
    const Case cases[] = {{TakeGift::Data::RedDragon, 0},
                          {TakeGift::Data::BlackDragon, 1},
                          {TakeGift::Data::Dog, 3},
                          {TakeGift::Data::Man, 4}};
    videoReady(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(TakeGift::nameOf(c.gift));
        Object& box = boxWith(c.gift);
        const auto& displays = box.get<TakeGift>()->giftModels;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(displays.at(i).get()->activeSelf(), i == c.display) << i;
        const int sounds = itemSounds();
        touch(box);
        EXPECT_FALSE(box.activeSelf());
        EXPECT_EQ(keys::giveReward.get(engine.state()), 6);
        // c is a reference into the array, so the address difference is its index: 1 video after
        // the first case, 4 after the last. A copy in the loop would break this count.
        EXPECT_EQ(net.count("show", AdFormat::Rewarded), static_cast<int>(&c - cases) + 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(companion(i), i == c.display) << "a new gift replaces the last";
        EXPECT_EQ(itemSounds(), sounds + 1);
    }
}

// The same box is touched twice: without a video it stays and pays nothing, with one it goes and
// pays 200.
TEST_F(GiftTest, CoinsArriveAfterTheirAnimationAndNoVideoLeavesTheBox) {
    Object& coins = boxWith(TakeGift::Data::Coins);
    EXPECT_TRUE(coins.get<TakeGift>()->giftModels.at(2).get()->activeSelf());
    keys::TotalCash.set(engine.state(), 100);

    videoReady(false);
    touch(coins);
    EXPECT_TRUE(coins.activeSelf()) << "no video: the gift stays for another try";
    EXPECT_TRUE(isShown("Reward_Not"));
    seconds(1.5);
    EXPECT_FALSE(isShown("Reward_Not"));
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 100);

    videoReady(true);
    touch(coins);
    EXPECT_FALSE(coins.activeSelf());
    EXPECT_TRUE(isShown("Coins"));
    // The cash is still 100 at 1.4 s and 300 at 1.5 s, so the payment falls together with the end
    // of the coin animation.
    seconds(1.4);
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 100);
    seconds(0.1);
    EXPECT_FALSE(isShown("Coins"));
    EXPECT_EQ(keys::TotalCash.get(engine.state()), 300);
    // The label is read one frame after the saved cash has changed.
    frames(1);
    EXPECT_EQ(need("CoinText").get<Label>()->text(), "300");
}

// Separates two conditions: a box with a gift but another tag plays the sound and gives nothing,
// and an object without a gift does not even sound.
TEST_F(GiftTest, OnlyGiftBoxesGiveAnything) {
    videoReady(true);
    Object& box = boxWith(TakeGift::Data::RedDragon);
    box.setTag("Untagged");
    const int sounds = itemSounds();
    touch(box);
    EXPECT_TRUE(box.activeSelf());
    EXPECT_EQ(net.count("show", AdFormat::Rewarded), 0);
    EXPECT_EQ(itemSounds(), sounds + 1) << "a box tagged otherwise only sounds";
    touch(need("ground"));
    EXPECT_EQ(itemSounds(), sounds + 1) << "a volume without a gift is ignored";
}

}  // namespace cs::test
