#pragma once
// The clips the game plays, by name, with their lengths and the synthesiser voice each is made
// of. The desktop synthesises each of them at start with exactly this length; registering the
// lengths in headless runs too keeps a non-looping source playing for the same time with or
// without a window.
#include <string_view>

#include "engine/audio.h"

namespace cs::clips {

inline constexpr char kEngineHum[] = "engine_hum";  // loops; pitch follows the truck's speed
inline constexpr char kHorn[] = "horn";             // loops while the horn is held
inline constexpr char kClick[] = "click";
inline constexpr char kLevelClick[] = "level_click";
inline constexpr char kNextBack[] = "next_back";
inline constexpr char kGift[] = "gift";
inline constexpr char kCheckpoint[] = "checkpoint";
inline constexpr char kDoorOpen[] = "door_open";
inline constexpr char kDoorClose[] = "door_close";
inline constexpr char kHook[] = "hook";
inline constexpr char kGarbageFall[] = "garbage_fall";
inline constexpr char kHandOver[] = "hand_over";  // the game stops the truck and takes the wheel
inline constexpr char kWin[] = "win";
inline constexpr char kLoss[] = "loss";
inline constexpr char kMenuMusic[] = "menu_music";          // loops
inline constexpr char kGameplayMusic[] = "gameplay_music";  // loops
inline constexpr char kWings[] = "wings";                    // loops: three wing beats a second

struct ClipInfo {
    std::string_view name;
    float seconds;
    std::string_view voice;
    bool loops = false;
};

inline constexpr ClipInfo kAll[] = {
    {kEngineHum, 1.0f, "motor_hum", true},
    {kHorn, 1.0f, "two_tone_horn", true},
    {kClick, 0.08f, "tick"},
    {kLevelClick, 0.12f, "double_chime"},
    {kNextBack, 0.16f, "up_glide"},
    {kGift, 0.6f, "sparkle"},
    {kCheckpoint, 0.7f, "ding"},
    {kDoorOpen, 0.7f, "hatch_open"},
    {kDoorClose, 0.5f, "hatch_close"},
    {kHook, 0.9f, "winch"},
    {kGarbageFall, 1.4f, "rubble"},
    {kHandOver, 0.7f, "air_brake_chime"},
    {kWin, 2.0f, "fanfare"},
    {kLoss, 2.0f, "lament"},
    {kMenuMusic, 16.0f, "calm_tune", true},
    {kGameplayMusic, 12.0f, "driving_tune", true},
    {kWings, 1.0f, "wing_beats", true},
};

inline void registerClipLengths(AudioState& audio) {
    for (const ClipInfo& c : kAll) audio.setClipLength(std::string(c.name), c.seconds);
}

}  // namespace cs::clips
