#pragma once
// Scene objects and their components.
//
// An Object is *shown* when it and every parent are active. Component hooks follow the shown
// state: onCreate the first time the object is shown (after the whole scene is built, when a
// scene loads), onEnable/onDisable whenever shown-and-enabled changes, onStart once before
// the first update. Only the engine calls the hooks.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/block_pool.h"
#include "engine/ref.h"
#include "engine/sequence.h"

namespace cs {

class Engine;
class Object;
class Component;

// An object's children (and the world's roots) and its components; their room comes from the
// block pool.
using ObjectList = std::vector<std::unique_ptr<Object>, blocks::Allocator<std::unique_ptr<Object>>>;
using ComponentList = std::vector<std::unique_ptr<Component>, blocks::Allocator<std::unique_ptr<Component>>>;

// Argument of an operation called by name.
using MessageArg = std::variant<std::monostate, int, float, std::string>;

struct Collision {
    Ref<Object> other;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float relativeSpeed = 0;
};

class Component : public Handled {
public:
    CS_BLOCK_POOLED
    ~Component() override;

    Object& object() const { return *object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled and on a shown object: the state in which update() runs.
    bool activeAndEnabled() const;

    // Lifecycle hooks. The frame loop calls update, fixedUpdate and lateUpdate only on components
    // whose class overrides them: pure state (widgets, meshes, colliders) is never visited.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Object& /*other*/) {}
    virtual void onTriggerExit(Object& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*c*/) {}
    virtual void onDestroy() {}
    // true when the app comes back to the foreground, false when it goes to the background.
    virtual void onFocus(bool /*foreground*/) {}

    // State shown by the runner's dump (text, fill, value...).
    virtual void describe(nlohmann::json& /*out*/) const {}

    // Delayed call of one of this component's own operations, in game time.
    template <class T>
    void invoke(void (T::*method)(), double seconds) {
        T* self = static_cast<T*>(this);
        invokeFn([self, method] { (self->*method)(); }, seconds);
    }
    void invokeFn(std::function<void()> fn, double seconds);
    // Drops this component's pending delayed calls.
    void cancelInvokes() { ++invokeEpoch_; }
    uint32_t invokeEpoch() const { return invokeEpoch_; }

    // Starts a timed sequence owned by this component.
    void start(Sequence seq);
    void stopSequences();

    // Operations callable by name with one argument (Object::sendMessage).
    void publish(std::string name, std::function<void(const MessageArg&)> op);
    bool callPublished(std::string_view name, const MessageArg& arg);

private:
    friend class Object;
    friend class World;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;  // onEnable has run without a matching onDisable
protected:
    // Set by UiRect: objects count these in their subtree, so the UI layout skips the 3D world.
    bool placesOnCanvas_ = false;

private:
    uint32_t invokeEpoch_ = 0;
    // Where the world lists it, so leaving costs no search (kNoSlot: not listed).
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    std::size_t slot_ = kNoSlot;
    // The per-frame hooks its class overrides (bits by World::Hook), and whether it is in the
    // world's lists of them (while live and started).
    uint64_t order_ = 0;  // registration order
    uint8_t hooks_ = 0;
    bool hooked_ = false;
    using Published = std::pair<std::string, std::function<void(const MessageArg&)>>;
    std::vector<Published, blocks::Allocator<Published>> published_;
};

class Object : public Handled {
public:
    CS_BLOCK_POOLED
    Object(Engine& engine, std::string name);
    ~Object() override;

    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    // Slash-separated names from the root, for logs and dumps.
    std::string path() const;

    bool activeSelf() const { return active_; }
    void setActive(bool active);
    bool shown() const { return shown_; }

    // Hierarchy. Children are owned by their parent.
    Object* parent() const { return parent_; }
    const ObjectList& children() const { return children_; }
    Object* child(std::string_view name) const;
    Object* findDescendant(std::string_view name) const;
    // Moves this object under another (null: to the root), keeping its world pose if asked.
    void setParent(Object* parent, bool keepWorldPose = true);

    // Transform. Rotation is a quaternion; Euler helpers are in degrees (x, then y, then z
    // applied as yaw-pitch-roll: y about up, x about right, z about forward).
    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return turn(); }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        touchPose();
    }
    void setLocalRotation(glm::quat q) {
        localRotation_ = glm::normalize(q);
        eulerPending_ = false;
        touchPose();
    }
    void setLocalScale(glm::vec3 s) {
        localScale_ = s;
        touchPose();
    }
    // Changes whenever this object's local pose or parent changes; unique across objects and
    // only ever growing.
    uint64_t poseVersion() const { return poseVersion_; }
    // Changes whenever the world pose may have: the newest pose version of it and its parents
    // (any change there is newer than everything before it). The world pose is kept by it.
    uint64_t worldPoseVersion() const {
        uint64_t v = poseVersion_;
        for (const Object* p = parent_; p; p = p->parent_) v = p->poseVersion_ > v ? p->poseVersion_ : v;
        return v;
    }
    void setLocalEuler(glm::vec3 degrees);
    // The turn setLocalEuler gives (radians; about y, then x, then z): glm::eulerAngleYXZ's.
    static glm::mat3 rotationYXZ(float yaw, float pitch, float roll);
    glm::vec3 localEuler() const;

    // Read inline while the kept world pose is current: most reads in a frame find it so.
    glm::vec3 position() const {
        if (!parent_) return localPosition_;
        if (const WorldPose* w = worldPose_.get(); w && w->positionAt == worldPoseVersion()) return w->position;
        return positionAfresh();
    }
    glm::quat rotation() const {
        if (!parent_) return turn();
        if (const WorldPose* w = worldPose_.get(); w && w->rotationAt == worldPoseVersion()) return w->rotation;
        return rotationAfresh();
    }
    glm::vec3 euler() const;
    void setPosition(glm::vec3 world);
    void setRotation(glm::quat world);
    void setEuler(glm::vec3 degrees);
    // Moves to another object's position and rotation.
    void setPose(const Object& other);
    glm::mat4 worldMatrix() const;
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void translate(glm::vec3 worldDelta) { setPosition(position() + worldDelta); }

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), hooksOf<T>());
        return ref;
    }
    // The first component that is a T. Answers are kept per object (components only ever join,
    // which clears them): a dynamic_cast compares type names across shared libraries, too slow
    // for lookups done every frame.
    template <class T>
    T* get() const {
        const void* key = &kLookupKey<std::remove_cv_t<T>>;
        for (const Lookup& l : lookups_)
            if (l.key == key) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (const auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        lookups_.push_back({key, const_cast<std::remove_cv_t<T>*>(found)});
        return found;
    }
    template <class T>
    T* getInChildren(bool includeHidden = false) const {
        if (includeHidden || shown_)
            if (T* t = get<T>()) return t;
        for (const auto& ch : children_)
            if (T* t = ch->getInChildren<T>(includeHidden)) return t;
        return nullptr;
    }
    template <class T>
    void getAllInChildren(std::vector<T*>& out, bool includeHidden = true) const {
        if (includeHidden || shown_)
            for (const auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& ch : children_) ch->getAllInChildren<T>(out, includeHidden);
    }
    const ComponentList& components() const { return components_; }

    // Calls a published operation on every component of this object; unknown names do nothing.
    void sendMessage(std::string_view op, const MessageArg& arg = {});

    // UiRects on this object and below it.
    std::ptrdiff_t uiRectsInTree() const { return uiRects_; }

    bool persistent() const { return persistent_; }
    bool destroyPending() const { return destroyPending_; }

private:
    friend class World;
    friend class Component;
    void attach(std::unique_ptr<Component> c, uint8_t hooks);
    // Which of update, fixedUpdate and lateUpdate T overrides: the frame loop calls only those.
    template <class T>
    static constexpr uint8_t hooksOf() {
        using Empty = void (Component::*)();
        return (std::is_same_v<decltype(&T::update), Empty> ? 0 : 1) |
               (std::is_same_v<decltype(&T::fixedUpdate), Empty> ? 0 : 2) |
               (std::is_same_v<decltype(&T::lateUpdate), Empty> ? 0 : 4);
    }
    void refreshShown(bool parentShown);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);

    void touchPose() { poseVersion_ = ++poseVersions_; }
    // The local turn. setLocalEuler keeps its angles and the turn is worked out from them when
    // first read: an animated part nobody reads (headless, most are) never pays for it, and the
    // same angles give the same turn whenever it is worked out.
    const glm::quat& turn() const {
        if (eulerPending_) resolveEuler();
        return localRotation_;
    }
    void resolveEuler() const;
    // World pose as last worked out, each part with the world pose version it was worked out at
    // (0: never); made on first use.
    struct WorldPose {
        CS_BLOCK_POOLED
        uint64_t matrixAt = 0, inverseAt = 0, rotationAt = 0, positionAt = 0;
        glm::mat4 matrix{1}, inverse{1};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 position{0};
    };
    WorldPose& worldPose() const {
        if (!worldPose_) worldPose_ = std::make_unique<WorldPose>();
        return *worldPose_;
    }
    const glm::mat4& worldInverse() const;
    glm::vec3 positionAfresh() const;
    glm::quat rotationAfresh() const;
    void countUiRects(Object* from, std::ptrdiff_t delta);

    // One address per component type: the key of a kept lookup.
    template <class T>
    static inline char kLookupKey = 0;
    struct Lookup {
        const void* key;
        void* found;  // the component as a T*, or null
    };
    mutable std::vector<Lookup, blocks::Allocator<Lookup>> lookups_;

    static inline uint64_t poseVersions_ = 0;
    uint64_t poseVersion_ = ++poseVersions_;
    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool shown_ = false;
    bool persistent_ = false;
    bool destroyPending_ = false;
    // The world's other objects of this name, in the order they took it.
    Object* prevSameName_ = nullptr;
    Object* nextSameName_ = nullptr;
    std::ptrdiff_t uiRects_ = 0;
    Object* parent_ = nullptr;
    ObjectList children_;
    ComponentList components_;
    glm::vec3 localPosition_{0};
    mutable glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 pendingEuler_{0};  // degrees, while eulerPending_
    mutable bool eulerPending_ = false;
    glm::vec3 localScale_{1};
    mutable std::unique_ptr<WorldPose> worldPose_;
};

inline bool Component::activeAndEnabled() const { return enabled_ && object_ && object_->shown(); }
inline glm::vec3 Object::forward() const { return rotation() * glm::vec3(0, 0, 1); }

// Free helpers over refs: an empty ref skips the step.
inline void setActive(const Ref<Object>& o, bool active) {
    if (Object* p = o.get()) p->setActive(active);
}
inline bool shown(const Ref<Object>& o) {
    Object* p = o.get();
    return p && p->shown();
}
inline void copyPose(const Ref<Object>& target, const Ref<Object>& from) {
    Object* t = target.get();
    Object* f = from.get();
    if (t && f) t->setPose(*f);
}
template <class T>
T* componentOf(const Ref<Object>& o) {
    Object* p = o.get();
    return p ? p->get<T>() : nullptr;
}

}  // namespace cs
