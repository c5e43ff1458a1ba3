#include "engine/object.h"

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace cs {

// ---- Component ---------------------------------------------------------------------------

Component::~Component() {
    if (object_) object_->engine().scheduler().cancelSequences(this);
}

Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (!object_ || !object_->shown() || object_->engine().world().building()) return;
    if (e)
        object_->activateComponent(*this);
    else
        object_->deactivateComponent(*this);
}

void Component::invokeFn(std::function<void()> fn, double seconds) {
    engine().scheduler().callLater(this, seconds, std::move(fn));
}

void Component::start(Sequence seq) { engine().scheduler().start(this, std::move(seq)); }

void Component::stopSequences() { engine().scheduler().cancelSequences(this); }

void Component::publish(std::string name, std::function<void(const MessageArg&)> op) {
    published_.emplace_back(std::move(name), std::move(op));
}

bool Component::callPublished(std::string_view name, const MessageArg& arg) {
    bool any = false;
    for (auto& [n, op] : published_)
        if (n == name) {
            op(arg);
            any = true;
        }
    return any;
}

// ---- Object ------------------------------------------------------------------------------

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Object::~Object() {
    // Children and components go first, while this object still exists for them to read.
    children_.clear();
    countUiRects(parent_, -uiRects_);  // what is left is this object's own
    for (auto& c : components_) engine_->world().unregisterComponent(*c);
    lookups_.clear();
    components_.clear();
}

void Object::setName(std::string name) {
    std::string old = std::exchange(name_, std::move(name));
    engine_->world().nameChanged(*this, old);
}

std::string Object::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Object* Object::child(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Object* Object::findDescendant(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (Object* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

void Object::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    refreshShown(parent_ ? parent_->shown_ : true);
}

void Object::refreshShown(bool parentShown) {
    const bool now = parentShown && active_ && !destroyPending_;
    World& world = engine_->world();
    if (now != shown_) {
        ++world.shownGeneration_;
        if (uiRects_ > 0) world.uiChanged();
    }
    if (now == shown_ || world.building()) {
        // While building, shown states are settled at the end of the build.
        if (world.building()) shown_ = now;
        return;
    }
    shown_ = now;
    if (now) {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (!c.created_) {
                c.created_ = true;
                c.onCreate();
                if (!shown_) return;  // a creation handler may hide its own object
            }
            if (c.enabled_) activateComponent(c);
            if (!shown_) return;
        }
    } else {
        for (auto& c : components_) {
            engine_->scheduler().cancelSequences(c.get());
            if (c->live_) deactivateComponent(*c);
        }
    }
    // Copy: a hook may reparent or create children. Most objects have a few, copied without
    // an allocation.
    Object* few[16];
    std::vector<Object*> many;
    const std::size_t n = children_.size();
    Object** kids = few;
    if (n > std::size(few)) {
        many.resize(n);
        kids = many.data();
    }
    for (std::size_t i = 0; i < n; ++i) kids[i] = children_[i].get();
    for (std::size_t i = 0; i < n; ++i)
        if (kids[i]->parent_ == this) kids[i]->refreshShown(shown_);
}

void Object::activateComponent(Component& c) {
    if (c.live_) return;
    c.live_ = true;
    if (!c.started_)
        engine_->world().pendingStart_.push_back(&c);
    else
        engine_->world().hookIn(c);
    c.onEnable();
}

void Object::deactivateComponent(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    engine_->world().hookOut(c);
    c.onDisable();
}

void Object::attach(std::unique_ptr<Component> c, uint8_t hooks) {
    c->object_ = this;
    c->hooks_ = hooks;
    Component& ref = *c;
    // Room for three from the first: the smallest block the heap hands out holds three, and
    // most objects have one to three components.
    if (components_.empty()) components_.reserve(3);
    components_.push_back(std::move(c));
    if (ref.placesOnCanvas_) countUiRects(this, 1);
    if (uiRects_ > 0) engine_->world().uiChanged();  // a widget the layout lists
    lookups_.clear();  // a kept "none" may be this one now
    World& world = engine_->world();
    world.registerComponent(ref);
    if (shown_ && !world.building()) {
        ref.created_ = true;
        ref.onCreate();
        if (ref.enabled_ && shown_) activateComponent(ref);
    }
}

void Object::setParent(Object* parent, bool keepWorldPose) {
    if (parent == parent_ || parent == this) return;
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    World& world = engine_->world();
    auto& fromList = parent_ ? parent_->children_ : world.roots_;
    std::unique_ptr<Object> self;
    for (auto it = fromList.begin(); it != fromList.end(); ++it)
        if (it->get() == this) {
            self = std::move(*it);
            fromList.erase(it);
            break;
        }
    if (!self) return;
    countUiRects(parent_, -uiRects_);
    parent_ = parent;
    countUiRects(parent_, uiRects_);
    if (uiRects_ > 0) world.uiChanged();  // a new place in the drawing order
    touchPose();
    (parent ? parent->children_ : world.roots_).push_back(std::move(self));
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
    }
    refreshShown(parent ? parent->shown_ : true);
}

void Object::countUiRects(Object* from, std::ptrdiff_t delta) {
    if (delta == 0) return;
    engine_->world().uiChanged();
    for (Object* o = from; o; o = o->parent_) o->uiRects_ += delta;
}

// glm::eulerAngleYXZ's rotation, the same expressions, without the sine and cosine of an angle
// that is zero (a part turning about one axis): sin(±0) is that zero and cos(±0) exactly 1, so
// the matrix is the same bit for bit.
glm::mat3 Object::rotationYXZ(float yaw, float pitch, float roll) {
    auto sinCos = [](float a, float& s, float& c) {
        if (a == 0) {
            s = a;
            c = 1;
        } else {
            s = std::sin(a);
            c = std::cos(a);
        }
    };
    float sh, ch, sp, cp, sb, cb;
    sinCos(yaw, sh, ch);
    sinCos(pitch, sp, cp);
    sinCos(roll, sb, cb);
    glm::mat3 m;
    m[0][0] = ch * cb + sh * sp * sb;
    m[0][1] = sb * cp;
    m[0][2] = -sh * cb + ch * sp * sb;
    m[1][0] = -ch * sb + sh * sp * cb;
    m[1][1] = cb * cp;
    m[1][2] = sb * sh + ch * sp * cb;
    m[2][0] = sh * cp;
    m[2][1] = -sp;
    m[2][2] = ch * cp;
    return m;
}

void Object::setLocalEuler(glm::vec3 d) {
    pendingEuler_ = d;
    eulerPending_ = true;
    touchPose();
}

void Object::resolveEuler() const {
    // Animated poses often set the angles the call before set (a pose's parts, a still key):
    // the same bits give the same turn, worked out once.
    thread_local bool known = false;
    thread_local glm::vec3 lastAngles{0};
    thread_local glm::quat lastTurn{1, 0, 0, 0};
    const glm::vec3 d = pendingEuler_;
    if (!known || std::memcmp(&d, &lastAngles, sizeof d) != 0) {
        const glm::vec3 r = glm::radians(d);
        lastTurn = glm::quat_cast(rotationYXZ(r.y, r.x, r.z));
        lastAngles = d;
        known = true;
    }
    localRotation_ = lastTurn;
    eulerPending_ = false;
}

static glm::vec3 eulerOf(const glm::quat& q) {
    float y, x, z;
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i)
        if (d[i] < 0) d[i] += 360.f;
    return d;
}

glm::vec3 Object::localEuler() const { return eulerOf(turn()); }

// The world pose is worked out through the parents only when one of their local poses changed
// since it was last asked for; the same arithmetic either way, so the figures are the same.
glm::mat4 Object::worldMatrix() const {
    WorldPose& w = worldPose();
    const uint64_t v = worldPoseVersion();
    if (w.matrixAt != v) {
        const glm::mat4 m = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(turn()) *
                            glm::scale(glm::mat4(1), localScale_);
        w.matrix = parent_ ? parent_->worldMatrix() * m : m;
        w.matrixAt = v;
    }
    return w.matrix;
}

const glm::mat4& Object::worldInverse() const {
    WorldPose& w = worldPose();
    const uint64_t v = worldPoseVersion();
    if (w.inverseAt != v) {
        w.inverse = glm::inverse(worldMatrix());
        w.inverseAt = v;
    }
    return w.inverse;
}

glm::vec3 Object::positionAfresh() const {
    WorldPose& w = worldPose();
    const uint64_t v = worldPoseVersion();
    if (w.positionAt != v) {
        w.position = glm::vec3(parent_->worldMatrix() * glm::vec4(localPosition_, 1));
        w.positionAt = v;
    }
    return w.position;
}

glm::quat Object::rotationAfresh() const {
    WorldPose& w = worldPose();
    const uint64_t v = worldPoseVersion();
    if (w.rotationAt != v) {
        w.rotation = parent_->rotation() * turn();
        w.rotationAt = v;
    }
    return w.rotation;
}

glm::vec3 Object::euler() const { return eulerOf(rotation()); }

void Object::setPosition(glm::vec3 world) {
    localPosition_ = parent_ ? glm::vec3(parent_->worldInverse() * glm::vec4(world, 1)) : world;
    touchPose();
}

void Object::setRotation(glm::quat world) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
    eulerPending_ = false;
    touchPose();
}

void Object::setEuler(glm::vec3 d) {
    const glm::vec3 r = glm::radians(d);
    setRotation(glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z)));
}

void Object::setPose(const Object& other) {
    setPosition(other.position());
    setRotation(other.rotation());
}

glm::vec3 Object::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Object::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Object::sendMessage(std::string_view op, const MessageArg& arg) {
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->callPublished(op, arg);
}

}  // namespace cs
