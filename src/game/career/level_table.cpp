/*
 * Supplies each career level's target and time limit, along with the instruction and countdown
 * texts. Level 1 is built by hand as the cargo-truck level, while levels 2 to 30 are looked up in
 * a table by number.
 */
#include "game/career/level_table.h"

#include <array>

#include "engine/text.h"

namespace cs {

namespace {
// Target in kilograms, time in seconds.
struct Row {
    float target;
    float time;
};
// Levels 2..30. Level 15 asks for three hundred kilograms; that is how the level plays.
constexpr std::array<Row, 29> kRows{{
    {1000, 480},  {1200, 480},  {1400, 480},  {1800, 900},  {1950, 900},  {2000, 900},
    {2100, 900},  {2300, 900},  {2400, 900},  {2500, 900},  {2600, 900},  {2800, 900},
    {2900, 900},  {300, 900},   {3100, 1200}, {3200, 1200}, {3300, 1200}, {3400, 1200},
    {3500, 1200}, {3650, 1200}, {3800, 1500}, {3950, 1500}, {4100, 1500}, {4250, 1500},
    {4400, 1800}, {4550, 1800}, {4700, 1800}, {4850, 1800}, {5000, 1800},
}};
}  // namespace

const char* const kCargoInstruction = "There is a lot of garbage in city! Place garbage trash on the road side.";
const char* const kFreeModeInstruction =
    "You have to collet total 1500 kg Garbage from the city following instruction";
const char* const kJoystickTutorial = "You have to reach at check point using joystick";

std::optional<CareerLevel> careerLevel(int32_t number) {
    if (number == 1) return CareerLevel{1, 0, 180, true};
    if (number < 2 || number > kCareerLevels) return std::nullopt;
    // The range check above keeps this index within the table: level 2 reads row 0 (1000 kg, 480
    // s) and level 30 reads row 28 (5000 kg, 1800 s).
    const Row& r = kRows[static_cast<std::size_t>(number - 2)];
    return CareerLevel{number, r.target, r.time, false};
}

std::string careerInstruction(const CareerLevel& level) {
    if (level.cargoTruck) return kCargoInstruction;
    return "You have to collet total " + text::floatText(level.targetWeight) + " kg Garbage from the city";
}

// Minutes are not carried into hours: 75 gives "01:15" and 1800 gives "30:00".
std::string countdownText(int wholeSeconds) {
    return text::twoDigits(wholeSeconds / 60) + ":" + text::twoDigits(wholeSeconds % 60);
}

}  // namespace cs
