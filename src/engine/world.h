#pragma once
// The set of live objects: creation, deferred destruction, lookup by name and tag, and the
// flat list of components the frame loop walks.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace cs {

class World {
public:
    explicit World(Engine& engine) : engine_(engine) {}
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    Engine& engine() const { return engine_; }

    // A new active object under parent (or at the root). While a scene is being built its
    // hooks wait for the end of the build; otherwise they run now if it is shown.
    Object& create(std::string name, Object* parent = nullptr);
    // Destroyed at the end of the frame (or after delay seconds of game time).
    void destroy(Object& obj, double delay = 0);
    void markPersistent(Object& root);

    // Lookup among shown objects, like a player's view of the scene.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    // Lookup among every object, shown or not (tools and the runner).
    Object* findAny(std::string_view name) const;
    std::vector<Object*> findAllAny(std::string_view name) const;

    const ObjectList& roots() const { return roots_; }
    // Changes whenever the set of shown UI objects may have: a UI object shown, hidden, moved to
    // another parent, destroyed, or given a component (the UI layout keeps its list until then).
    uint64_t uiGeneration() const { return uiGeneration_; }
    // Changes whenever an object may have been shown or hidden (made, destroyed, turned on or
    // off, moved under another parent): a list of shown objects kept until then stays true.
    uint64_t shownGeneration() const { return shownGeneration_; }
    void forEachObject(const std::function<void(Object&)>& fn) const;
    std::size_t objectCount() const;

private:
    friend class Engine;
    friend class Object;
    friend class Component;
    // The engine drives these: scene builds and unloads, the frame loop's passes, and the
    // bookkeeping objects and components do as they come and go.
    void beginBuild();
    void endBuild();
    bool building() const { return building_; }
    void unloadNonPersistent();
    void flushDestroys();
    void runStarts();
    // The per-frame hooks, each with the list of the live, started components that override it.
    enum Hook { kUpdate, kFixedUpdate, kLateUpdate, kHooks };
    void forEachLive(Hook hook);
    template <Hook kHook>
    void runHook();
    void hookIn(Component& c);
    void hookOut(Component& c);
    void broadcastFocus(bool foreground);
    void registerComponent(Component& c) {
        c.slot_ = components_.size();
        c.order_ = nextOrder_++;
        components_.push_back(&c);
    }
    void unregisterComponent(const Component& c);
    void nameChanged(Object& obj, const std::string& oldName);
    void indexName(Object& obj);
    void unindexName(Object& obj);
    void unindexName(Object& obj, std::string_view name);
    void destroyNow(Object& obj);
    void uiChanged() { ++uiGeneration_; }
    // Drops every object without running hooks (engine shutdown).
    void clear();

    void compact();
    // Objects by name, in the order they took it. A scene holds a thousand names, nearly all
    // its own, so no name costs an allocation: an open table (linear probing) holds each name's
    // first and last object, and the objects link the rest among themselves.
    struct NameEntry {
        std::size_t hash = 0;
        Object* first = nullptr;  // null: a free place
        Object* last = nullptr;
    };
    // The entry of a name (or, while an object is renamed, the one it heads under its old
    // name); null if none.
    NameEntry* nameEntry(std::string_view name, std::size_t hash, const Object* head = nullptr) const;
    Object* firstNamed(std::string_view name) const;
    void eraseNameEntry(NameEntry& e);

    Engine& engine_;
    ObjectList roots_;
    std::vector<Component*> components_;  // registration order; null once removed
    // In registration order, which is the order of the calls; a component that leaves (hidden,
    // disabled, destroyed) leaves a hole (null) that it takes again if it comes back, and the
    // holes are closed at the end of a frame once they are half the list.
    struct HookList {
        struct Entry {
            uint64_t order;
            Component* component;
        };
        std::vector<Entry> entries;
        std::size_t holes = 0;
        uint64_t insertions = 0;  // each moves the entries after it
    };
    HookList hookLists_[kHooks];
    uint64_t nextOrder_ = 0;
    std::vector<Ref<Component>> pendingStart_;  // a destroyed component reads as none
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<Object*> builtRoots_;
    std::vector<NameEntry> names_;  // a power of two long, at most 3/4 taken
    std::size_t nameCount_ = 0;
    uint64_t uiGeneration_ = 1;
    uint64_t shownGeneration_ = 1;
    bool building_ = false;
    bool needsCompact_ = false;
};

}  // namespace cs
