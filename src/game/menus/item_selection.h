#pragma once
// The garage: browse the trucks one at a time, buy one with coins, choose the truck to drive and
// paint the first two.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "engine/visual.h"
#include "game/ads/reward_targets.h"

namespace cs {

class item_selection : public Component, public GarageRewardTarget {
public:
    // The first copy created; later copies leave it in place.
    static Ref<item_selection> instance;
    // The truck on show; the upgrade panel works on it too.
    static int32_t item_counter;

    // Ownership key of each truck, by truck index.
    std::vector<std::string> item_data = {"BuyItem1", "BuyItem2", "BuyItem3", "BuyItem4", "BuyItem5",
                                          "BuyItem6", "BuyItem7", "BuyItem8", "BuyItem9", "BuyItem10"};
    std::vector<int32_t> item_val;  // coin price, by truck index
    RefList<Object> items;          // the truck models, by truck index
    RefList<Label> total_cash;      // every label that shows the coin balance
    Ref<Object> cashBar;
    Ref<Label> cashBarText;
    Ref<Label> TruckPrice;
    Ref<Object> next_btn;
    Ref<Object> back_btn;
    Ref<Object> buyBtn;
    Ref<Object> select;
    Ref<Object> paintBtn;
    Ref<Object> upgradeButton;
    Ref<Object> lockImage;
    Ref<Object> not_enough_cash;
    Ref<Object> Ad_not;
    RefList<Object> Particles;
    Ref<Object> geragePanel;
    Ref<Object> paintPanel;
    Ref<Object> levelSelection;
    // Paints of trucks 0 and 1 by paint index; 0 is the truck's own paint.
    std::vector<MaterialPtr> car1_mat;
    std::vector<MaterialPtr> car2_mat;
    RefList<Object> truck1_body;
    RefList<Object> truck2_body;
    // Paint slot p (from 1) is entry p - 1.
    RefList<Object> paintButtonLock;
    RefList<Object> unlockPaintButton;
    Ref<Object> paintBackButton;
    int32_t paintNumber = 0;
    int32_t videoNo = 0;
    int32_t coin_value = 0;

    void onCreate() override;
    void onStart() override;

    void next_item();
    void prev_item();
    void show_item(int val);
    void select_vehicle(int val);
    void vehicle_select();
    void buy_item();
    void purchase_item(int red_coin);
    void RemoveCashImage();
    void showPaintPanel();
    void showGeragePanel();
    void showPaintButton();
    void change_color(int val) override;
    void showBackButton(int val);
    void unLockPaint(int num);
    void RewardPaint(int val);
    void watchVideo();
    void rewardedComptele();
    void LoadNext();

    int truckCount() const { return static_cast<int>(items.size()); }
    bool owned(int truck) const;
    int32_t price(int truck) const;
    // "Car" + truck + "Lock" + slot.

private:
    void showTruck();
    void showTruckPrice();
    void showOnly(int truck);
    void showCashLabels(int32_t cash);
    void unlockSlot(int num);
    void paint(const RefList<Object>& body, const std::vector<MaterialPtr>& mats, int val);
    Sequence particlesSequence();
    Sequence noticeSequence(Ref<Object> notice);
};

}  // namespace cs
