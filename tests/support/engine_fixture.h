/*
 * Gives engine tests a scene made from a callback and a component that reports its own lifecycle.
 * A Probe writes its tag and the hook's name into a Journal, so probes that share one journal show
 * the order of hooks across objects.
 */
#pragma once
// A headless engine with one scene whose content the test builds.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/harness.h"

namespace cs::test {

class EngineTest : public Harness {
protected:
    // Registers a scene built by fn and loads it now.
    void loadScene(std::function<void(Engine&)> fn, const std::string& name = "test") {
        engine.addScene(name, std::move(fn));
        // A scene just added is the last in the build list, hence size minus one.
        engine.loadSceneNow(static_cast<int>(engine.buildList().size() - 1));
    }
    Object& create(const std::string& name, Object* parent = nullptr) { return engine.world().create(name, parent); }
};

// Records hook calls into a shared journal as "name:hook".
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
    bool has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
    // Finds the first match. A missing line gives -1, which sorts before every real one, so an
    // order check should also ask has().
    long indexOf(const std::string& s) const {
        auto it = std::find(lines.begin(), lines.end(), s);
        return it == lines.end() ? -1 : it - lines.begin();
    }
};

class Probe : public Component {
public:
    // Holds the journal by reference; it must outlive the probe, which still writes in onDestroy.
    Probe(Journal& j, std::string tag) : j_(j), tag_(std::move(tag)) {}
    void onCreate() override { j_.add(tag_ + ":create"); }
    void onEnable() override { j_.add(tag_ + ":enable"); }
    void onDisable() override { j_.add(tag_ + ":disable"); }
    void onStart() override { j_.add(tag_ + ":start"); }
    void update() override { j_.add(tag_ + ":update"); }
    void lateUpdate() override { j_.add(tag_ + ":late"); }
    void fixedUpdate() override { j_.add(tag_ + ":fixed"); }
    void onDestroy() override { j_.add(tag_ + ":destroy"); }
    void onFocus(bool fg) override { j_.add(tag_ + (fg ? ":foreground" : ":background")); }

private:
    Journal& j_;
    std::string tag_;
};

}  // namespace cs::test
