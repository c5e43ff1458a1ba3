#include "engine/ui_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input.h"
#include "engine/key_bindings.h"
#include "engine/touch_controls.h"
#include "engine/ui_layout.h"

namespace cs {

void UiState::setScreen(glm::vec2 s) {
    // Never smaller than the reference canvas: every builder's layout fits in that.
    screen_ = {std::max(s.x, kCanvasWidth), std::max(s.y, kCanvasHeight)};
}

glm::vec2 UiState::screenFor(int width, int height) {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    const float scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
    return {w / scale, h / scale};
}

namespace {

using Candidate = FocusCandidate;

glm::vec2 middle(const CanvasRect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

const FocusScope* scopeOf(const Object* o) {
    for (; o; o = o->parent())
        if (const FocusScope* s = o->get<FocusScope>(); s && s->enabled()) return s;
    return nullptr;
}

// The nearest candidate that lies that way; what shares the row (or column) comes before anything
// off it, which goes by its distance and its gap across the move.
Button* nearestToward(const std::vector<Candidate>& all, const Candidate& from, glm::vec2 dir) {
    Button* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    const glm::vec2 m = middle(from.rect);
    const bool across = dir.x != 0;  // a move left or right: rows are what is shared
    for (const Candidate& c : all) {
        if (c.button == from.button) continue;
        const float along = glm::dot(middle(c.rect) - m, dir);
        // Wholly past this one's middle that way: a wide button above is not "to the right".
        const float nearEdge = dir.x > 0   ? c.rect.x - m.x
                               : dir.x < 0 ? m.x - (c.rect.x + c.rect.w)
                               : dir.y > 0 ? c.rect.y - m.y
                                           : m.y - (c.rect.y + c.rect.h);
        if (along <= 1 || nearEdge < 0) continue;
        const float lo = across ? std::max(from.rect.y, c.rect.y) : std::max(from.rect.x, c.rect.x);
        const float hi = across ? std::min(from.rect.y + from.rect.h, c.rect.y + c.rect.h)
                                : std::min(from.rect.x + from.rect.w, c.rect.x + c.rect.w);
        const float gap = std::max(0.f, lo - hi);
        if (gap > 2 * along) continue;  // more beside than ahead: not that way
        const float cost = gap > 0 ? 1e5f + along + 2 * gap : along;
        if (cost < bestCost) bestCost = cost, best = c.button;
    }
    return best;
}

}  // namespace

bool UiState::readFocusInputs(const std::vector<UiNode>& nodes) {
    std::size_t count = nodes.size();
    for (const FocusScope* s : scopes_) count += 4 + s->main.size() + s->also.size();
    bool same = focusInputs_.size() == count;
    focusInputs_.resize(count);
    std::uintptr_t* at = focusInputs_.data();
    auto take = [&same, &at](std::uintptr_t v) {
        same = same && *at == v;
        *at++ = v;
    };
    for (const UiNode& n : nodes) take((n.button && n.button->accepts() ? 1u : 0u) | (takesPointer(n) ? 2u : 0u));
    for (const FocusScope* s : scopes_) {
        take(s->enabled() ? 1u : 0u);
        take(reinterpret_cast<std::uintptr_t>(s->back.get()));
        take(s->main.size());
        for (const auto& m : s->main) take(reinterpret_cast<std::uintptr_t>(m.get()));
        take(s->also.size());
        for (const auto& a : s->also) take(reinterpret_cast<std::uintptr_t>(a.get()));
    }
    return same;
}

void UiState::frame(World& w, Input& in) {
    const std::vector<UiNode>& nodes = layout(w);
    if (scopesAt_ != layout_.generation()) {
        scopes_.clear();
        for (const UiNode& n : nodes)
            for (const Object* o = n.object; o; o = o->parent())
                if (const FocusScope* s = o->get<FocusScope>())
                    if (std::find(scopes_.begin(), scopes_.end(), s) == scopes_.end()) scopes_.push_back(s);
        scopesAt_ = layout_.generation();
        focusKnown_ = false;
    }
    const bool same = readFocusInputs(nodes);
    if (focusKnown_ && same && !in.anyEdge() && focusPlacement_ == layout_.placement()) return;
    focusPlacement_ = layout_.placement();
    focusKnown_ = !in.anyEdge();
    // What a pointer could press: the button itself answers a press at its middle.
    std::vector<Candidate>& reachable = reachable_;
    reachable.clear();
    for (const UiNode& n : nodes) {
        Button* b = n.button;
        if (!b || !b->accepts()) continue;
        const UiNode* hit = hitTest(nodes, middle(n.rect));
        if (!hit || (hit->button ? hit->button : selfOrParent<Button>(hit->object)) != b) continue;
        reachable.push_back({b, n.rect, scopeOf(n.object)});
    }
    auto onScreen = [&](const Ref<Object>& o) -> Button* {
        const Object* obj = o.get();
        const Button* b = obj ? obj->get<Button>() : nullptr;
        for (const Candidate& c : reachable)
            if (c.button == b) return c.button;
        return nullptr;
    };

    // The front scope, and the back button of the frontmost scope that shows one.
    const FocusScope* front = nullptr;
    Button* back = nullptr;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const FocusScope* s = it->scope;
        if (!s || !s->enabled()) continue;
        const bool hasButton =
            std::any_of(reachable.begin(), reachable.end(), [&](const Candidate& c) { return c.scope == s; }) ||
            std::any_of(s->main.begin(), s->main.end(), [&](auto& m) { return onScreen(m); });
        if (!front && hasButton) front = s;
        if (!back) back = onScreen(s->back);
        if (front && back) break;
    }
    back_ = back;

    std::vector<Candidate>& members = members_;
    members.clear();
    Button* main = nullptr;
    if (front) {
        for (const Candidate& c : reachable)
            if (c.scope == front) members.push_back(c);
        for (const auto& m : front->main)
            if ((main = onScreen(m))) break;
        for (const Candidate& c : reachable) {
            if (c.scope) continue;
            for (const Object* o = &c.button->object(); o; o = o->parent())
                if (std::any_of(front->also.begin(), front->also.end(), [o](auto& a) { return a.get() == o; })) {
                    members.push_back({c.button, c.rect, front});
                    break;
                }
        }
    }
    auto member = [&](const Button* b) {
        return std::find_if(members.begin(), members.end(), [b](const Candidate& c) { return c.button == b; });
    };
    // A main button named from outside the scope (the HUD's work buttons) still belongs to it.
    if (main && member(main) == members.end())
        members.push_back({main, main->object().get<UiRect>()->canvasRect(), front});

    const Object* frontObject = front ? &front->object() : nullptr;
    Button* focus = focused_.get();
    // A button the player moved to that goes out of use under the focus (the garage's next arrow
    // at the last truck) keeps it while it stays on screen uncovered: Enter does nothing there,
    // and the arrows and Tab move on from it.
    if (chosen_ && focus && scope_.get() == frontObject && member(focus) == members.end() &&
        focus->activeAndEnabled())
        for (const UiNode& n : nodes)
            if (n.button == focus) {
                const UiNode* hit = hitTest(nodes, middle(n.rect));
                if (hit && (hit->button ? hit->button : selfOrParent<Button>(hit->object)) == focus)
                    members.push_back({focus, n.rect, front});
                break;
            }
    // A panel that goes under another one keeps the button the player moved to there; what is
    // no longer on screen forgets it.
    std::erase_if(covered_, [](const Covered& c) { return !shown(c.scope); });
    const bool scopeChanged = scope_.get() != frontObject;
    if (scopeChanged && chosen_ && scope_.get() && shown(scope_) && focused_.get()) {
        std::erase_if(covered_, [&](const Covered& c) { return c.scope.get() == scope_.get(); });
        covered_.push_back({scope_, focused_});
    }
    if (scopeChanged || member(focus) == members.end()) focus = main, chosen_ = false;
    // A main button coming up takes the focus: the OK that appears, Attach at a trash box. Not
    // from a button the player moved to on a panel the arrows browse, that is still there: the
    // garage's next arrow, pressed again and again, keeps the focus while BUY and SELECT take
    // turns under it.
    if (main && main != main_.get() && !(chosen_ && front->arrows)) focus = main, chosen_ = false;
    // Back on a panel from the one over it: on the button that opened that one (the shop's VANS
    // on the game-over panel), not on the panel's main button.
    if (scopeChanged)
        if (auto it = std::find_if(covered_.begin(), covered_.end(),
                                   [&](const Covered& c) { return c.scope.get() == frontObject; });
            it != covered_.end()) {
            if (member(it->focus.get()) != members.end()) focus = it->focus.get(), chosen_ = true;
            covered_.erase(it);
        }
    scope_ = const_cast<Object*>(frontObject);
    main_ = main;

    bool moved = false;  // by the arrows, Tab or the shoulders this frame
    if (front && !members.empty()) {
        auto current = member(focus);
        const bool arrows = front->arrows;
        struct Move {
            const char* button;
            glm::vec2 dir;
        };
        for (const Move& m : {Move{"FocusUp", {0, -1}}, Move{"FocusDown", {0, 1}}, Move{"FocusLeft", {-1, 0}},
                              Move{"FocusRight", {1, 0}}}) {
            if (!arrows || !in.buttonDown(m.button)) continue;
            moved = true;
            if (current == members.end()) {
                focus = members.front().button;
            } else if (Button* b = nearestToward(members, *current, m.dir)) {
                focus = b;
            }
            current = member(focus);
        }
        const bool shoulders = !shown(front->shouldersStep);
        auto asked = [&](const char* focus, const char* shoulder) {
            return in.buttonDown(focus) || (shoulders && in.buttonDown(shoulder));
        };
        const int step = (asked("FocusNext", "ShoulderNext") ? 1 : 0) - (asked("FocusPrevious", "ShoulderPrevious") ? 1 : 0);
        if (step != 0) {
            moved = true;
            // In reading order: rows from the top, left to right within a row.
            std::vector<Candidate> order = members;
            std::stable_sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
                const glm::vec2 ma = middle(a.rect), mb = middle(b.rect);
                if (std::abs(ma.y - mb.y) > std::min(a.rect.h, b.rect.h) / 2) return ma.y < mb.y;
                return ma.x < mb.x;
            });
            const int n = static_cast<int>(order.size());
            int at = -1;
            for (int i = 0; i < n; ++i)
                if (order[i].button == focus) at = i;
            at = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
            focus = order[static_cast<std::size_t>(at)].button;
        }
    }
    if (moved) chosen_ = focus != main;
    focused_ = focus;

    if (in.buttonDown("Submit"))
        if (Button* b = focused_.get()) b->click();
    if (in.buttonDown("Cancel"))
        if (Button* b = back_.get()) b->click();
}

std::string UiState::keyHint(const Object& control) const {
    const Button* b = control.get<Button>();
    if (!b) return {};
    if (b == focused_.get()) return keyHintForButton("Submit");
    if (b == back_.get()) return keyHintForButton("Cancel");
    // The held controls show their keys only while their panel has the keys: not under a pause
    // panel, nor under any other that took them.
    if (!scope_.get() ||
        std::none_of(members_.begin(), members_.end(), [b](const Candidate& c) { return c.button == b; }))
        return {};
    if (const HoldButton* h = control.get<HoldButton>()) {
        if (!h->virtualButton.empty())
            if (std::string k = keyHintForButton(h->virtualButton); !k.empty()) return k;
        return keyHintForAxis(h->axis, h->value);
    }
    if (const SteeringWheelControl* s = control.get<SteeringWheelControl>()) {
        const std::string l = keyHintForAxis(s->axis, -1), r = keyHintForAxis(s->axis, 1);
        return l.empty() || r.empty() ? std::string() : l + " " + r;
    }
    return {};
}

}  // namespace cs
