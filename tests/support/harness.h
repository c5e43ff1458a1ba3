#pragma once
// What every test that runs the engine does: step frames, find objects, click buttons, read
// labels and what is shown.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace cs::test {

class Harness : public ::testing::Test {
protected:
    Engine engine;

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }
    // Runs frames until the unscaled clock reaches t seconds (counted from the engine's start).
    void until(double t) {
        while (engine.clock().unscaledTime() + 1e-9 < t) frames(1);
    }

    // The active object of that name, else an inactive one, else none.
    Object* obj(const std::string& name) {
        Object* o = engine.world().find(name);
        return o ? o : engine.world().findAny(name);
    }
    // The object, or the test fails here with its name.
    Object& need(const std::string& name) {
        Object* o = obj(name);
        if (!o) {
            ADD_FAILURE() << "no object " << name;
            throw std::runtime_error("no object " + name);
        }
        return *o;
    }
    template <class T>
    T& needPart(const std::string& name) {
        T* c = need(name).get<T>();
        if (!c) {
            ADD_FAILURE() << name << " lacks the component asked for";
            throw std::runtime_error("missing component on " + name);
        }
        return *c;
    }
    // A missing object is not shown.
    bool isShown(const std::string& name) {
        Object* o = obj(name);
        return o && o->shown();
    }
    std::string text(const std::string& name) { return needPart<Label>(name).text(); }
    // Presses the button as a player would; false when it is not interactable or not shown.
    bool click(const std::string& name) { return needPart<Button>(name).click(); }
};

}  // namespace cs::test
