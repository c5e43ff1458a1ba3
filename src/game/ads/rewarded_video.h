#pragma once
// A bonus button of 250 coins that shows the new total.
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

class RewardedVideo : public Component {
public:
    static Ref<RewardedVideo> Instance;

    Ref<Label> t_total_coins;
    int32_t i_cash = 0;

    void onCreate() override;

    void ShowAd();
    void show_coin_text(int val);
};

}  // namespace cs
