/*
 * Runs the garage around one shared index, item_counter: browsing moves it, and showing, buying,
 * painting and choosing then act on the truck it names. Ownership, the coin balance and the chosen
 * paints live in the saved state, and the widgets are set from there. Two display paths exist:
 * showTruck sets the full set of buttons while browsing, and showOnly swaps just the model for
 * callers that set their own. A paint asked for through a rewarded video is only recorded here
 * before the ad is opened.
 */
#include "game/menus/item_selection.h"

#include "engine/engine.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/new_in_app.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "game/menus/level_selection.h"
#include "game/menus/menu_calls.h"
#include "game/menus/vehicle_upgrade.h"

namespace cs {

using menus::setInteractable;

Ref<item_selection> item_selection::instance;
int32_t item_selection::item_counter = 0;

void item_selection::onCreate() {
    if (!instance) instance = this;
}

// A truck without an ownership key counts as not owned, and so does one whose key was not saved
// yet, because the read falls back to 0. The range test comes before the cast index is used, so a
// negative number is refused too.
bool item_selection::owned(int truck) const {
    if (truck < 0 || static_cast<std::size_t>(truck) >= item_data.size()) return false;
    return engine().state().getInt(item_data[static_cast<std::size_t>(truck)], 0) != 0;
}

// An index outside the price list costs 0, which showTruckPrice treats like the free truck and
// hides.
int32_t item_selection::price(int truck) const {
    if (truck < 0 || static_cast<std::size_t>(truck) >= item_val.size()) return 0;
    return item_val[static_cast<std::size_t>(truck)];
}

void item_selection::showCashLabels(int32_t cash) {
    for (const auto& l : total_cash) menus::setLabel(l, std::to_string(cash));
}

void item_selection::onStart() {
    SavedState& s = engine().state();
    setActive(lockImage, false);
    showCashLabels(keys::TotalCash.get(s));
    coin_value = 0;
    item_counter = 0;
    setActive(cashBar, false);
    setActive(buyBtn, false);
    // The first truck is free: its key is written before showTruckPrice and the later owned()
    // calls read it, so truck 0 counts as owned from the first run.
    if (!item_data.empty()) s.setInt(item_data[0], 1);
    menus::showAll(items, false);
    setActive(items.at(0), true);
    coin_value = price(0);
    // The saved choice goes back to truck 0, in step with item_counter and the model just shown.
    keys::SelectIem.set(s, 0);
    menus::setLabel(cashBarText, std::to_string(coin_value));
    setInteractable(back_btn, false);
    setActive(cashBar, false);
    setActive(buyBtn, false);
    setActive(select, true);
    setActive(paintBtn, true);
    showTruckPrice();
    // The trucks on show in the menu and the garage wear the paints the player gave them, as
    // they do in play.
    paint(truck1_body, car1_mat, keys::SelectCar1Color.get(s));
    paint(truck2_body, car2_mat, keys::SelectCar2Color.get(s));
}

// Rebuilds the display from item_counter alone, so callers must move the index first. The
// ownership test picks one of two opposite sets: price bar, buy button and lock for a truck on
// sale, or select, paint and upgrade for an owned one.
void item_selection::showTruck() {
    menus::showAll(items, false);
    setActive(items.at(item_counter), true);
    const int32_t p = price(item_counter);
    if (!owned(item_counter)) {
        setActive(cashBar, true);
        menus::setLabel(cashBarText, std::to_string(p));
        setActive(buyBtn, true);
        setActive(lockImage, true);
        setActive(select, false);
        setActive(paintBtn, false);
        setActive(upgradeButton, false);
    } else {
        setActive(cashBar, false);
        setActive(buyBtn, false);
        setActive(lockImage, false);
        setActive(select, true);
        setActive(paintBtn, true);
        setActive(upgradeButton, true);
    }
    showTruckPrice();
    // The upgrade panel works on the same item_counter, so it is refreshed once the index has
    // moved.
    VehicheUpgarde::Instance.with([](VehicheUpgarde& u) { u.showCapacity(); });
}

// The price label belongs to the owned truck on show: hidden on a truck for sale (its price bar
// says what it costs) and on the free truck, where "0 $" would read like a fault.
void item_selection::showTruckPrice() {
    const bool own = owned(item_counter);
    // An owned truck priced 5000 reads "5000 $" and the label is shown; an owned truck priced 0
    // gets its text but the label stays hidden.
    if (own) menus::setLabel(TruckPrice, std::to_string(price(item_counter)) + " $");
    TruckPrice.with([shows = own && price(item_counter) > 0](Label& l) { l.object().setActive(shows); });
}

void item_selection::next_item() {
    menus::playSound(&SoundManager::ClickSound);
    // The index stops at the last truck, so a further click shows the same one again. The arrows
    // change only at the edges: with 5 trucks, reaching 4 disables next_btn, and stepping from 0
    // to 1 enables back_btn.
    if (item_counter < truckCount() - 1) ++item_counter;
    coin_value = price(item_counter);
    menus::setLabel(cashBarText, std::to_string(coin_value));
    showTruck();
    if (item_counter == truckCount() - 1) setInteractable(next_btn, false);
    if (item_counter == 1) setInteractable(back_btn, true);
    start(particlesSequence());
}

void item_selection::prev_item() {
    menus::playSound(&SoundManager::ClickSound);
    // The mirror of next_item: with 5 trucks, going from 4 to 3 enables next_btn again, and
    // reaching 0 disables back_btn.
    if (item_counter > 0) --item_counter;
    if (item_counter == truckCount() - 2) setInteractable(next_btn, true);
    if (item_counter == 0) setInteractable(back_btn, false);
    showTruck();
    start(particlesSequence());
}

Sequence item_selection::particlesSequence() {
    menus::showAll(Particles, true);
    // The wait hands control back to the engine, so browsing goes on while the particles are
    // shown.
    co_await seconds(1.5);
    menus::showAll(Particles, false);
}

// Moves the shared index and swaps the model, nothing more; the price bar and the buttons are left
// to the caller.
void item_selection::showOnly(int truck) {
    menus::showAll(items, false);
    item_counter = truck;
    setActive(items.at(truck), true);
}

void item_selection::show_item(int val) {
    showOnly(val);
    level_selection::Instance.with([](level_selection& l) { l.set_btn(); });
    if (owned(val)) {
        setActive(cashBar, false);
        setActive(buyBtn, false);
        setActive(select, true);
    } else {
        setActive(cashBar, true);
        menus::setLabel(cashBarText, std::to_string(price(val)));
        setActive(buyBtn, true);
        setActive(select, false);
    }
    showTruckPrice();
}

// Saves the choice at once, where show_item only puts the truck on display.
void item_selection::select_vehicle(int val) {
    showOnly(val);
    keys::SelectIem.set(engine().state(), val);
    if (owned(val)) {
        setActive(cashBar, false);
        setActive(buyBtn, false);
    } else {
        setActive(cashBar, true);
        menus::setLabel(cashBarText, std::to_string(price(val)));
        setActive(buyBtn, true);
    }
    showTruckPrice();
}

void item_selection::vehicle_select() {
    keys::SelectIem.set(engine().state(), item_counter);
    setActive(geragePanel, false);
    setActive(levelSelection, true);
}

void item_selection::buy_item() {
    // An owned truck is never charged for again, even if the buy button is clicked twice.
    if (owned(item_counter)) return;
    // Only a truck of the list with an ownership key can be bought: otherwise the coins would
    // pay for nothing.
    if (!items.at(item_counter) || static_cast<std::size_t>(item_counter) >= item_data.size()) return;
    // Read afresh, because prev_item, show_item and select_vehicle change the truck on show
    // without updating coin_value.
    coin_value = price(item_counter);
    // A balance equal to the price is enough: 5000 coins buy a truck of 5000.
    if (keys::TotalCash.get(engine().state()) >= coin_value) {
        // The coins and the truck they buy are saved together, or not at all.
        engine().state().together([&] {
            purchase_item(coin_value);
            engine().state().setInt(item_data[static_cast<std::size_t>(item_counter)], 1);
        });
        setActive(select, true);
        setActive(paintBtn, true);
        setActive(upgradeButton, true);
        setActive(lockImage, false);
        showTruckPrice();
    } else {
        start(noticeSequence(not_enough_cash));
    }
}

// Takes the coins only; the ownership key is written by buy_item, inside the same saved group.
void item_selection::purchase_item(int red_coin) {
    setActive(cashBar, false);
    setActive(buyBtn, false);
    // The price is widened to 64 bits before its sign is turned, since the lowest int32_t has no
    // positive counterpart. A price of 5000 goes to addCash as -5000, and the labels show the
    // balance it returns.
    showCashLabels(menus::addCash(engine().state(), -int64_t{red_coin}));
    NewInApp::showBalanceEverywhere();
}

// The notice is taken by value on purpose: a coroutine keeps its own copy of such a parameter, so
// it is still valid after the wait, when a reference to the caller's object might not be.
Sequence item_selection::noticeSequence(Ref<Object> notice) {
    setActive(notice, true);
    co_await seconds(1);
    setActive(notice, false);
}

void item_selection::RemoveCashImage() { setActive(not_enough_cash, false); }

void item_selection::showPaintPanel() {
    setActive(paintPanel, true);
    setActive(geragePanel, false);
    showPaintButton();
}

void item_selection::showGeragePanel() {
    setActive(paintPanel, false);
    setActive(geragePanel, true);
}

void item_selection::showPaintButton() {
    const bool firstOpen = keys::CarLock(item_counter, 1).get(engine().state()) != 0;
    setActive(paintButtonLock.at(0), !firstOpen);
    setActive(unlockPaintButton.at(0), !firstOpen);
    for (int slot = 1; slot <= static_cast<int>(unlockPaintButton.size()); ++slot) unLockPaint(slot);
}

void item_selection::paint(const RefList<Object>& body, const std::vector<MaterialPtr>& mats, int val) {
    // A paint index from the saved state that names no paint leaves the body as it is.
    if (val < 0 || static_cast<std::size_t>(val) >= mats.size()) return;
    for (const auto& part : body)
        if (MeshRenderer* mesh = componentOf<MeshRenderer>(part)) {
            // Only the first material is the paint; further materials of the mesh are kept. A mesh
            // with none gets the paint as its first.
            if (mesh->materials.empty())
                mesh->materials.push_back(mats[static_cast<std::size_t>(val)]);
            else
                mesh->materials[0] = mats[static_cast<std::size_t>(val)];
        }
}

// Only trucks 0 and 1 have paints. On truck 1, value 3 is saved as SelectCar2Color and car2_mat[3]
// goes on truck2_body. On other trucks SelectColor and paintNumber are still written, but no body
// is painted and the back button is left alone.
void item_selection::change_color(int val) {
    SavedState& s = engine().state();
    keys::SelectColor.set(s, val);
    paintNumber = val;
    if (item_counter == 1) {
        keys::SelectCar2Color.set(s, val);
        paint(truck2_body, car2_mat, val);
    } else if (item_counter == 0) {
        keys::SelectCar1Color.set(s, val);
        paint(truck1_body, car1_mat, val);
    } else {
        return;
    }
    showBackButton(val);
}

// Paint 0 is the truck's own and needs no unlock. The others show the button only once unlocked
// for this truck: paint 2 on truck 1 asks CarLock(1, 2).
void item_selection::showBackButton(int val) {
    if (val == 0)
        setActive(paintBackButton, true);
    else
        setActive(paintBackButton, keys::CarLock(item_counter, val).get(engine().state()) != 0);
}

void item_selection::unLockPaint(int num) {
    if (num <= 3) videoNo = num;
    unlockSlot(num);
}

void item_selection::rewardedComptele() { unlockSlot(videoNo); }

void item_selection::unlockSlot(int num) {
    SavedState::Group paid(engine().state());  // the paint chosen and its unlock land together
    change_color(num);
    keys::CarLock(item_counter, num).set(engine().state(), 1);
    // Slots count from 1 and the lists from 0, so slot 3 clears entry 2. The subtraction is done
    // in 64 bits, where it cannot overflow for any int.
    setActive(paintButtonLock.at(int64_t{num} - 1), false);
    setActive(unlockPaintButton.at(int64_t{num} - 1), false);
    // change_color called showBackButton before the unlock was saved, and may have hidden the
    // button; it is shown again here.
    setActive(paintBackButton, true);
}

void item_selection::watchVideo() { rewardedComptele(); }

void item_selection::RewardPaint(int val) {
    AdmobAdsManager* ads = AdmobAdsManager::Instance.get();
    if (ads && ads->IsRewardedAdReady()) {
        // Both keys are written before the ad opens, so the request is already saved when the ad
        // reports back.
        keys::giveReward.set(engine().state(), 4);
        keys::paintSelected.set(engine().state(), val);
        ads->ShowRewardedVideoBtnEvent();
    } else {
        start(noticeSequence(Ad_not));
    }
}

void item_selection::LoadNext() { engine().loadScene("Game_Play"); }

}  // namespace cs
