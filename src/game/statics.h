#pragma once
// The values that cross scenes while the app runs (never saved), by class and field: one table
// for the runner's dump, for setting them before the first scene, and for putting them back to
// their values at app start.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>
#include <vector>

namespace cs {

struct GameStatic {
    const char* name;  // "Class.field"
    std::variant<bool*, int32_t*, float*> value;
    std::variant<bool, int32_t, float> atStart;
};

const std::vector<GameStatic>& gameStaticTable();
// The entry of that name, or null.
const GameStatic* findGameStatic(std::string_view name);

nlohmann::json gameStatics();
// Puts every one of them back to its value at app start.
void resetGameStatics();

}  // namespace cs
