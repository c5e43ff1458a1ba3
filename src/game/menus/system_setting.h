#pragma once
// The in-play settings of the truck being driven: its three driving assists switched on and
// off without storing them, the horn, and repair.
#include <cstdint>

#include "engine/object.h"

namespace cs {

class SystemSetting : public Component {
public:
    static Ref<SystemSetting> Instance;

    // 0 while the assist is on, 1 while it is switched off.
    int32_t abs_counnter = 0;
    int32_t tcs_counnter = 0;
    int32_t esp_counnter = 0;
    // The two faces of each assist button.
    Ref<Object> abs_on, abs_off, tcs_on, tcs_off, esp_on, esp_off;
    bool is_speed = false;
    float topSpeed = 0;  // of the vehicle checkSystemStabiltySetting last saw, km/h

    // Held by the horn button and the horn keys alike.
    static constexpr char kHornButton[] = "Horn";

    void onStart() override;
    void update() override;
    void onDisable() override;
    void describe(nlohmann::json& out) const override;

    void SetABS();
    void SetTCS();
    void SetESP();
    void checkSystemStabiltySetting();
    void RepairCar();
    void playBusHorn();
    void stopBusHorn();

    enum class Assist { ABS, TCS, ESP };

private:
    void toggle(Assist which);
    void showFaces();
    bool horn_ = false;
};

}  // namespace cs
