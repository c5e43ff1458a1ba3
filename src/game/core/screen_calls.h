#pragma once
// What every screen does with its widgets and the coin balance; every step is skipped when the
// object is absent.
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/ref.h"
#include "engine/ui.h"

namespace cs::menus {

void setInteractable(const Ref<Object>& button, bool interactable);
void showAll(const RefList<Object>& list, bool shown);
void setLabel(const Ref<Label>& label, const std::string& text);

// The coin balance plus amount, kept inside the 32-bit range a saved value can hold, written back
// and returned.
int32_t addCash(SavedState& state, int64_t amount);

}  // namespace cs::menus
