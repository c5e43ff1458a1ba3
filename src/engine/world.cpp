/*
 * Keeps the tree of objects and the lists drawn from it: a name table, a flat list of components
 * and one call list for each per-frame hook. An object enters through create, which shows it at
 * once or, during a build, leaves that to endBuild; destroy only queues it, and flushDestroys
 * hides and frees it. A component joins the call lists in runStarts, is called from them by
 * runHook, and leaves holes that compact closes later. Hooks may create, hide or destroy objects
 * in the middle of a pass, so the loops here go by index or through Refs.
 */
#include "engine/world.h"

#include <algorithm>

#include "engine/engine.h"

namespace cs {

World::~World() { clear(); }

void World::clear() {
    // No hooks while the world itself goes away.
    building_ = true;
    pendingDestroy_.clear();
    roots_.clear();
    // The names, components and hook entries point into the objects just freed, so they are
    // dropped without being followed.
    names_.clear();
    nameCount_ = 0;
    components_.clear();
    for (HookList& l : hookLists_) l = {};
    pendingStart_.clear();
    building_ = false;
}

Object& World::create(std::string name, Object* parent) {
    auto obj = std::make_unique<Object>(engine_, std::move(name));
    Object& ref = *obj;
    ref.parent_ = parent;
    auto& siblings = parent ? parent->children_ : roots_;
    if (siblings.empty()) siblings.reserve(3);  // as an object's components (Object::attach)
    siblings.push_back(std::move(obj));
    indexName(ref);
    // During a build the flag is set directly, as refreshShown would run the handlers before the
    // scene is wired. Roots alone are noted: endBuild reaches the children by walking down from
    // them.
    if (building_) {
        ++shownGeneration_;
        ref.shown_ = parent ? parent->shown_ : true;
        if (!parent) builtRoots_.push_back(&ref);
    } else {
        ref.refreshShown(parent ? parent->shown_ : true);
    }
    return ref;
}

void World::destroy(Object& obj, double delay) {
    if (delay > 0) {
        // A Ref, as the object may be gone when the time comes. The later call has no delay, so it
        // still queues the object for flushDestroys.
        Ref<Object> r(obj);
        engine_.scheduler().callLater(nullptr, delay, [this, r] {
            if (Object* o = r.get()) destroy(*o);
        });
        return;
    }
    // The flag is set in flushDestroys, not here, so an object destroyed twice in one frame is
    // queued twice; the second Ref reads null once the first has freed it.
    if (obj.destroyPending_) return;
    pendingDestroy_.push_back(Ref<Object>(obj));
}

// Unloading looks at the flag of roots alone, so marking a child keeps the whole tree it belongs
// to.
void World::markPersistent(Object& obj) {
    Object* root = &obj;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

Object* World::find(std::string_view name) const {
    // Objects of one name are linked in the order they took it, so the earliest one that is shown
    // wins.
    for (Object* o = firstNamed(name); o; o = o->nextSameName_)
        if (o->shown() && !o->destroyPending_) return o;
    return nullptr;
}

Object* World::findAny(std::string_view name) const {
    for (Object* o = firstNamed(name); o; o = o->nextSameName_)
        if (!o->destroyPending_) return o;
    return nullptr;
}

// Unlike findAny, this also lists objects that are about to be destroyed.
std::vector<Object*> World::findAllAny(std::string_view name) const {
    std::vector<Object*> out;
    for (Object* o = firstNamed(name); o; o = o->nextSameName_) out.push_back(o);
    return out;
}

Object* World::findWithTag(std::string_view tag) const {
    Object* hit = nullptr;
    // The walk can't be stopped early; testing hit first keeps the first match in tree order.
    forEachObject([&](Object& o) {
        if (!hit && o.shown() && !o.destroyPending_ && o.tag() == tag) hit = &o;
    });
    return hit;
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    forEachObject([&](Object& o) {
        if (o.shown() && !o.destroyPending_ && o.tag() == tag) out.push_back(&o);
    });
    return out;
}

// Parent before children, depth first. The size is read again at each step, so children that fn
// appends are visited too.
static void walk(const Object& o, const std::function<void(Object&)>& fn) {
    fn(const_cast<Object&>(o));
    for (std::size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i], fn);
}

void World::forEachObject(const std::function<void(Object&)>& fn) const {
    // (A root is null only while an unload is freeing the roots.)
    for (std::size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i]) walk(*roots_[i], fn);
}

std::size_t World::objectCount() const {
    std::size_t n = 0;
    forEachObject([&](Object&) { ++n; });
    return n;
}

void World::beginBuild() {
    building_ = true;
    builtRoots_.clear();
}

void World::endBuild() {
    // Cleared before the handlers run, so objects they create are shown at once instead of waiting
    // for a build that is over.
    building_ = false;
    // Every object of the scene exists and is wired: now the creation and shown handlers run,
    // in creation order, for what is shown.
    std::vector<Ref<Object>> order;
    for (Object* root : builtRoots_) walk(*root, [&](Object& o) { order.emplace_back(o); });
    builtRoots_.clear();
    // create marked these as shown without running any handler; they go back to hidden so that
    // refreshShown starts from there.
    for (auto& r : order) {
        Object* o = r.get();
        if (!o) continue;
        o->shown_ = false;
    }
    for (auto& r : order) {
        Object* o = r.get();
        if (!o || o->parent_) continue;
        o->refreshShown(true);
    }
    ++shownGeneration_;
    uiChanged();
}

void World::unloadNonPersistent() {
    std::vector<Object*> doomed;
    for (auto& r : roots_)
        if (!r->persistent_) doomed.push_back(r.get());
    // Hidden first (disable hooks), then destroyed.
    for (Object* o : doomed) {
        // All the doomed roots are hidden before the first is freed, so a hook run by hiding one
        // still finds the others in memory.
        o->destroyPending_ = true;
        o->refreshShown(false);
    }
    // Destroyed one by one in order as destroyNow would, but each root's place is emptied
    // rather than erased, and the empty places go in one sweep: erasing each from the list
    // would make unloading a large scene quadratic.
    std::size_t next = 0;
    for (Object* o : doomed) {
        // onDestroy runs over the whole subtree while all of it still exists and can still be
        // found by name.
        walk(*o, [](Object& x) {
            for (auto& c : x.components_) c->onDestroy();
        });
        walk(*o, [this](Object& x) { unindexName(x); });
        // Hooks may add roots, never reorder them: the doomed one lies at or after the last.
        while (next < roots_.size() && roots_[next].get() != o) ++next;
        // The pointer is moved out first, so the place already reads null while the object is
        // freed. With roots A, P (persistent) and B, next stops at 0 for A, passes P and stops at
        // 2 for B; the sweep then leaves P.
        if (next < roots_.size()) std::unique_ptr<Object>(std::move(roots_[next])).reset();
    }
    roots_.erase(std::remove(roots_.begin(), roots_.end(), nullptr), roots_.end());
}

void World::flushDestroys() {
    while (!pendingDestroy_.empty()) {
        // Hooks may queue more objects; these go to the emptied list and are taken by another
        // round, until none are left.
        auto batch = std::exchange(pendingDestroy_, {});
        for (auto& r : batch)
            if (Object* o = r.get()) {
                o->destroyPending_ = true;
                o->refreshShown(false);
            }
        // Looked up again through the Ref: if a parent and its child are both in the batch,
        // freeing the parent frees the child too.
        for (auto& r : batch)
            if (Object* o = r.get()) destroyNow(*o);
    }
    compact();
}

// The order matters: hooks first, while the subtree is whole, then the names, whose links run
// through the objects, and the memory last.
void World::destroyNow(Object& obj) {
    ++shownGeneration_;
    walk(obj, [](Object& o) {
        for (auto& c : o.components_) c->onDestroy();
    });
    walk(obj, [this](Object& o) { unindexName(o); });
    auto& list = obj.parent_ ? obj.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &obj; });
    if (it != list.end()) list.erase(it);  // frees the object and its subtree
}

void World::unregisterComponent(const Component& c) {
    // The place is emptied, not erased, so the slots of the others and the loops going by index
    // stay right.
    if (c.slot_ < components_.size() && components_[c.slot_] == &c) {
        components_[c.slot_] = nullptr;
        needsCompact_ = true;
    }
    hookOut(const_cast<Component&>(c));
}

namespace {
template <class Entries>
auto entryOf(Entries& entries, uint64_t order) {
    // Entries are sorted by order and holes keep theirs, so a binary search finds a component's
    // old place as well.
    return std::lower_bound(entries.begin(), entries.end(), order,
                            [](const auto& e, uint64_t o) { return e.order < o; });
}
}  // namespace

void World::hookIn(Component& c) {
    if (c.hooked_ || !c.hooks_) return;
    c.hooked_ = true;
    for (int h = 0; h < kHooks; ++h) {
        // hooks_ has one bit for each Hook value: 5 (binary 101) joins the kUpdate and kLateUpdate
        // lists.
        if (!(c.hooks_ & (1 << h))) continue;
        HookList& l = hookLists_[h];
        auto it = entryOf(l.entries, c.order_);
        // Orders are handed out once each, so an equal one is this component's own hole. Filling
        // it moves no entry, hence insertions stays as it is.
        if (it != l.entries.end() && it->order == c.order_) {
            it->component = &c;
            --l.holes;
        } else {
            l.entries.insert(it, {c.order_, &c});
            ++l.insertions;
        }
    }
}

void World::hookOut(Component& c) {
    if (!c.hooked_) return;
    c.hooked_ = false;
    for (int h = 0; h < kHooks; ++h) {
        if (!(c.hooks_ & (1 << h))) continue;
        HookList& l = hookLists_[h];
        auto it = entryOf(l.entries, c.order_);
        if (it == l.entries.end() || it->component != &c) continue;
        // Left as a hole, so a component may leave during its own call without shifting the
        // entries runHook has yet to visit.
        it->component = nullptr;
        // With 5 entries, 2 holes (4 > 5 fails) are left alone and the third (6 > 5) asks for
        // compaction.
        if (++l.holes * 2 > l.entries.size()) needsCompact_ = true;
    }
}

void World::compact() {
    if (!needsCompact_) return;
    auto squeeze = [](std::vector<Component*>& list, std::size_t Component::*slot) {
        std::size_t n = 0;
        for (Component* c : list)
            if (c) {
                // The new index is written back, or unregisterComponent would no longer find the
                // component at its slot.
                c->*slot = n;
                list[n++] = c;
            }
        list.resize(n);
    };
    squeeze(components_, &Component::slot_);
    for (HookList& l : hookLists_) {
        if (l.holes * 2 <= l.entries.size()) continue;
        std::erase_if(l.entries, [](const HookList::Entry& e) { return !e.component; });
        l.holes = 0;
    }
    needsCompact_ = false;
}

void World::runStarts() {
    // Starts added by these handlers run in this same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c || c->started_ || !c->activeAndEnabled()) continue;
        // Set before the call, so a component listed twice starts once.
        c->started_ = true;
        if (c->live_) hookIn(*c);
        c->onStart();
    }
    // Components hidden before their start leave the list; showing them adds them again.
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](const Ref<Component>& r) {
                                           const Component* c = r.get();
                                           return !c || c->started_ || !c->live_;
                                       }),
                        pendingStart_.end());
}

template <World::Hook kHook>
void World::runHook() {
    HookList& l = hookLists_[kHook];
    // Components added during the pass wait for the next frame; one shown again during it is
    // called if its turn has not passed yet.
    const uint64_t end = nextOrder_;
    for (std::size_t i = 0; i < l.entries.size();) {
        // A copy, as the call below may insert entries and so move the list in memory.
        const HookList::Entry e = l.entries[i];
        if (e.order >= end) break;
        Component* c = e.component;
        if (c && c->live_ && c->started_) {
            const uint64_t insertions = l.insertions;
            // Called by name, not through a member pointer: one virtual call each.
            if constexpr (kHook == kUpdate)
                c->update();
            else if constexpr (kHook == kFixedUpdate)
                c->fixedUpdate();
            else
                c->lateUpdate();
            if (l.insertions != insertions) {
                // With orders 2, 5, 9 and a call on 5 that inserts 3, index 2 would be 5 again;
                // searching for 6 gives index 3, which is 9.
                i = static_cast<std::size_t>(entryOf(l.entries, e.order + 1) - l.entries.begin());
                continue;
            }
        }
        ++i;
    }
}

void World::forEachLive(Hook hook) {
    switch (hook) {
        case kUpdate: runHook<kUpdate>(); break;
        case kFixedUpdate: runHook<kFixedUpdate>(); break;
        default: runHook<kLateUpdate>(); break;
    }
}

void World::broadcastFocus(bool foreground) {
    // Fixed beforehand, so components added by a handler are not told in this pass.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]) c->onFocus(foreground);
}

World::NameEntry* World::nameEntry(std::string_view name, std::size_t hash, const Object* head) const {
    if (names_.empty()) return nullptr;
    const std::size_t mask = names_.size() - 1;
    // The mask wraps the index, which needs a power-of-two size. The search ends because the table
    // is never full. A renamed object that heads its entry no longer bears the old name, so it is
    // matched by its address.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const NameEntry& e = names_[i];
        if (!e.first) return nullptr;
        if (e.hash == hash && (e.first == head || e.first->name_ == name)) return const_cast<NameEntry*>(&e);
    }
}

Object* World::firstNamed(std::string_view name) const {
    const NameEntry* e = nameEntry(name, std::hash<std::string_view>{}(name));
    return e ? e->first : nullptr;
}

void World::indexName(Object& obj) {
    const std::size_t hash = std::hash<std::string_view>{}(obj.name_);
    if (NameEntry* e = nameEntry(obj.name_, hash)) {
        obj.prevSameName_ = e->last;
        e->last->nextSameName_ = &obj;
        e->last = &obj;
        return;
    }
    // Grows before passing 3/4: with 64 places the 49th name (196 > 192) doubles them to 128. An
    // empty table starts at 64.
    if ((nameCount_ + 1) * 4 > names_.size() * 3) {
        std::vector<NameEntry> old(std::max<std::size_t>(64, names_.size() * 2));
        old.swap(names_);
        const std::size_t mask = names_.size() - 1;
        for (const NameEntry& e : old) {
            if (!e.first) continue;
            // The old entries all have different names, so each just takes the next free place
            // from its stored hash.
            std::size_t i = e.hash & mask;
            while (names_[i].first) i = (i + 1) & mask;
            names_[i] = e;
        }
    }
    const std::size_t mask = names_.size() - 1;
    std::size_t i = hash & mask;
    while (names_[i].first) i = (i + 1) & mask;
    names_[i] = {hash, &obj, &obj};
    ++nameCount_;
}

void World::eraseNameEntry(NameEntry& e) {
    // Moves the entries after it that would no longer be found past the gap into it.
    const std::size_t mask = names_.size() - 1;
    std::size_t gap = static_cast<std::size_t>(&e - names_.data());
    for (std::size_t j = (gap + 1) & mask; names_[j].first; j = (j + 1) & mask) {
        const std::size_t home = names_[j].hash & mask;
        // Entry j may fill the gap unless its home lies after the gap, up to j (cyclically).
        const bool stays = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
        if (stays) continue;
        names_[gap] = names_[j];
        gap = j;
    }
    names_[gap] = {};
    --nameCount_;
}

void World::unindexName(Object& obj) { unindexName(obj, obj.name_); }

void World::unindexName(Object& obj, std::string_view name) {
    NameEntry* e = nameEntry(name, std::hash<std::string_view>{}(name), &obj);
    // Not listed (already taken out): nothing to do.
    if (!e || (e->first != &obj && !obj.prevSameName_)) return;
    if (obj.prevSameName_)
        obj.prevSameName_->nextSameName_ = obj.nextSameName_;
    else
        e->first = obj.nextSameName_;
    if (obj.nextSameName_)
        obj.nextSameName_->prevSameName_ = obj.prevSameName_;
    else
        e->last = obj.prevSameName_;
    // Cleared links make a second call for the same object end at the check above.
    obj.prevSameName_ = obj.nextSameName_ = nullptr;
    if (!e->first) eraseNameEntry(*e);
}

void World::nameChanged(Object& obj, const std::string& oldName) {
    // Taken out first, as an object has a single pair of links and indexing would overwrite them.
    // It joins the new name's list at the end.
    unindexName(obj, oldName);
    indexName(obj);
}

}  // namespace cs
