#pragma once
// The 30 career levels and the free mode.
#include <cstdint>
#include <optional>
#include <string>

namespace cs {

struct CareerLevel {
    int32_t number;
    float targetWeight;  // kg; none for the cargo-truck level
    float timeLimit;     // seconds
    bool cargoTruck;     // level 1 places trash boxes instead of collecting garbage
};

inline constexpr int kCareerLevels = 30;
inline constexpr int32_t kLevelScore = 500;
inline constexpr float kFreeModeTarget = 1500;

// The level with that number, or none outside 1..30.
std::optional<CareerLevel> careerLevel(int32_t number);

std::string careerInstruction(const CareerLevel& level);
// The countdown's face for a number of whole seconds: minutes and seconds, two digits each
// (479 -> "07:59").
std::string countdownText(int wholeSeconds);
extern const char* const kCargoInstruction;
extern const char* const kFreeModeInstruction;
extern const char* const kJoystickTutorial;

}  // namespace cs
