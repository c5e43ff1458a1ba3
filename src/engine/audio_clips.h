#pragma once
// The clips the game plays, by name, with their lengths. The desktop synthesises each of them at
// start with exactly this length; registering the lengths in headless runs too keeps a
// non-looping source playing for the same time with or without a window.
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
inline constexpr char kWin[] = "win";
inline constexpr char kLoss[] = "loss";
inline constexpr char kMenuMusic[] = "menu_music";          // loops
inline constexpr char kGameplayMusic[] = "gameplay_music";  // loops

struct ClipInfo {
    std::string_view name;
    float seconds;
};

inline constexpr ClipInfo kAll[] = {
    {kEngineHum, 1.0f},   {kHorn, 1.0f},       {kClick, 0.08f},   {kLevelClick, 0.12f}, {kNextBack, 0.16f},
    {kGift, 0.6f},        {kCheckpoint, 0.7f}, {kDoorOpen, 0.7f}, {kDoorClose, 0.5f},   {kHook, 0.9f},
    {kGarbageFall, 1.4f}, {kWin, 2.0f},        {kLoss, 2.0f},     {kMenuMusic, 16.0f},  {kGameplayMusic, 12.0f},
};

inline void registerClipLengths(AudioState& audio) {
    for (const ClipInfo& c : kAll) audio.setClipLength(std::string(c.name), c.seconds);
}

}  // namespace cs::clips
