/*
 * Small helpers for menu screens that change buttons, object lists and labels through references,
 * plus one that adds to the saved coins. The amount is 64-bit, so the saturating add sees it
 * whole.
 */
#include "game/core/screen_calls.h"

#include <algorithm>
#include <limits>

#include "game/core/saved_keys.h"

namespace cs::menus {

void setInteractable(const Ref<Object>& button, bool interactable) {
    if (Button* b = componentOf<Button>(button)) b->interactable = interactable;
}

void showAll(const RefList<Object>& list, bool shown) {
    for (const auto& o : list) setActive(o, shown);
}

void setLabel(const Ref<Label>& label, const std::string& text) {
    label.with([&](Label& l) { l.setText(text); });
}

int32_t addCash(SavedState& state, int64_t amount) { return keys::TotalCash.add(state, amount); }

}  // namespace cs::menus
