#include "services/vehicle_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

// Bullet's raycast vehicle gives the wheels' rays and suspension. Tyre forces are our own: each
// wheel spins with its own inertia, driven by the engine and held by its brake, and the contact
// patch grips up to a friction circle (sliding grip once it slips). That is what lets a wheel lock
// or spin, and what the assists work against.

namespace cs {

using physics::toBt;
using physics::toGlm;

namespace {

constexpr float kRadPerSecToRpm = 60.f / 6.2831853f;
constexpr float kGravity = 9.81f;
// Wheel slip speed (m/s) at which grip is halfway between gripping and sliding.
constexpr float kSlipToSlide = 1.0f;
constexpr int kTyreIterations = 6;
// ABS keeps a wheel's braking torque under this share of what its tyre can carry, leaving room
// for cornering; and lets go of a wheel slipping more than kAbsSlip.
constexpr float kAbsShare = 0.85f;
constexpr float kAbsSlip = 0.12f;
// ESP acts on a yaw-rate error beyond this (rad/s), correcting it over kEspTime seconds.
constexpr float kEspDeadband = 0.04f;
constexpr float kEspTime = 0.25f;
// Impacts above this closing speed (m/s) do damage.
constexpr float kDamageSpeed = 4;

struct VehicleRegistry {
    std::vector<Ref<VehicleController>> shown;  // in the order they were shown
    Ref<VehicleController> chosen;
};

VehicleRegistry& registry(Engine& e) { return e.ensureService<VehicleRegistry>(); }

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Changes whenever a local pose up the chain changes (versions only grow).
uint64_t chainVersion(const Object& o) {
    uint64_t v = 0;
    for (const Object* p = &o; p; p = p->parent()) v = std::max(v, p->poseVersion());
    return v;
}

float curveAt(const std::vector<glm::vec2>& curve, float rpm) {
    if (curve.empty()) return 1;
    if (rpm <= curve.front().x) return curve.front().y;
    for (std::size_t i = 1; i < curve.size(); ++i)
        if (rpm <= curve[i].x) {
            const glm::vec2 a = curve[i - 1], b = curve[i];
            return a.y + (b.y - a.y) * (rpm - a.x) / std::max(b.x - a.x, 1e-3f);
        }
    return curve.back().y;
}

// std::hypot for finite floats without the library call (it sits in the tyre loop): the squares
// are exact in double and the sum's root is rounded to float, which is how glibc works it out,
// so the figures are the same bit for bit.
float hypotOf(float a, float b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return std::hypot(a, b);
    return static_cast<float>(std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
}

// Steering angle of one wheel about the rear axle's turning centre (inner wheel turns more).
float ackermann(float centre, float x, float fromRearAxle) {
    if (std::abs(centre) < 1e-4f || fromRearAxle <= 0) return centre;
    const float t = std::tan(centre);
    const float denom = fromRearAxle - x * t;
    if (std::abs(denom) < 1e-3f) return centre;
    float a = std::atan(fromRearAxle * t / denom);
    if (a * centre < 0) a = centre;  // past the turning centre: keep the driver's angle
    return a;
}

class Raycaster : public btVehicleRaycaster {
public:
    Raycaster(PhysicsWorld& world, const Object& vehicle) : world_(world), vehicle_(vehicle) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const glm::vec3 f = toGlm(from), d = toGlm(to - from);
        const float len = glm::length(d);
        QueryFilter filter;
        filter.ignore = &vehicle_;
        auto hit = batch ? batch->raycast(f, d, len, filter) : world_.raycast(f, d, len, filter);
        if (!hit) return nullptr;
        result.m_hitPointInWorld = toBt(hit->point);
        result.m_hitNormalInWorld = toBt(hit->normal);
        result.m_distFraction = hit->distance / len;
        return hit->object;
    }

    const RayBatch* batch = nullptr;  // the step's wheel rays, while the vehicle casts them

private:
    PhysicsWorld& world_;
    const Object& vehicle_;
};

}  // namespace

struct WheelState {
    WheelSpec spec;
    float staticLength = 0;  // suspension length at rest
    float omega = 0;
    float spin = 0;
    float steer = 0;
    float drive = 0;
    float brake = 0;
    float absScale = 1;
    float groundSpeed = 0;             // of the contact along the wheel, last step
    glm::quat visualBase{1, 0, 0, 0};  // the visual's rotation in the vehicle's frame
    // The steering turn the visual was last given: a wheel held straight (or at one angle)
    // keeps its quaternion from frame to frame.
    float shownSteer = 0;
    glm::quat steerTurn{1, 0, 0, 0};
    // The same for the tyre's heading: the cosine and sine of trigSteer.
    float trigSteer = 0, cosSteer = 1, sinSteer = 0;
    // What the visual's pose was last worked out from (a parked vehicle's wheels are not posed
    // again): the vehicle's pose version, the suspension length, steer and spin, and the
    // visual's own pose version right after.
    uint64_t posedFrame = 0, posedVisual = 0;
    float posedLength = 0, posedSteer = 0, posedSpin = 0;
    VehicleController::WheelTelemetry t;
};

class TyreVehicle : public btRaycastVehicle {
public:
    TyreVehicle(const btVehicleTuning& t, btRigidBody* chassis, btVehicleRaycaster* rc, VehicleController::Impl& owner)
        : btRaycastVehicle(t, chassis, rc), owner_(owner) {}
    void updateVehicle(btScalar step) override;
    void updateFriction(btScalar step) override;

private:
    VehicleController::Impl& owner_;
};

// One wheel's contact patch during a step, and the impulses solved for it.
struct TyreContact {
    btVector3 relpos, rollpos, fwd, side;
    float kLong = 0, kLat = 0;
    float spinMass = 0;  // kLong with the wheel's own inertia at its rim
    float latBound = 0;  // the most sideways impulse the slip angle gives (signed)
    float limit = 0;     // friction circle
    float jx = 0, jy = 0, jb = 0;
};

// The chassis's motion while the tyres work on it: the figures btRigidBody's getVelocityInLocalPoint
// and applyImpulse read and write, held here for the sweeps and put back once, with their very sums.
struct ChassisMotion {
    explicit ChassisMotion(const btRigidBody& rb)
        : linear(rb.getLinearVelocity()),
          angular(rb.getAngularVelocity()),
          linearFactor(rb.getLinearFactor()),
          angularFactor(rb.getAngularFactor()),
          invInertia(rb.getInvInertiaTensorWorld()),
          invMass(rb.getInvMass()) {}
    btVector3 velocityAt(const btVector3& relpos) const { return linear + angular.cross(relpos); }
    void applyImpulse(const btVector3& impulse, const btVector3& relpos) {
        if (invMass == btScalar(0)) return;
        linear += impulse * linearFactor * invMass;
        angular += invInertia * relpos.cross(impulse * linearFactor) * angularFactor;
    }
    btVector3 linear, angular;
    const btVector3 linearFactor, angularFactor;
    const btMatrix3x3 invInertia;
    const btScalar invMass;
};

struct VehicleController::Impl {
    explicit Impl(VehicleController& s) : self(s) {}
    VehicleController& self;
    PhysicsWorld* world = nullptr;
    RigidBody* body = nullptr;
    std::unique_ptr<Raycaster> raycaster;
    std::unique_ptr<TyreVehicle> vehicle;
    RayBatch wheelRays;
    std::vector<WheelState> wheels;
    std::vector<TyreContact> contacts;
    float wheelbase = 1;
    float rearZ = 0;

    // Controls for the coming step.
    float throttle = 0, brake = 0, handbrake = 0;
    float steer = 0;  // rad, + right
    bool reverse = false;
    int gear = 1;
    float shiftTimer = 0;
    float rpm = 0;
    float tcsScale = 1;
    float damage = 0;
    bool absActing = false, espActing = false, tcsActing = false;

    void build();
    void teardown();
    std::vector<WheelSpec> cornerWheels() const;
    void control(float dt);
    void frozen();
    void batchWheelRays();
    void tyres(float dt);
    void engineAndBrakes(float dt, const btRigidBody& rb, float v);
};

void TyreVehicle::updateVehicle(btScalar step) {
    // A frozen body has no mass for the suspension to carry.
    if (getRigidBody()->getInvMass() == 0) {
        owner_.frozen();
        return;
    }
    owner_.batchWheelRays();
    // What btRaycastVehicle::updateVehicle does to the chassis, in its order and by its sums: each
    // wheel's ray, the suspension, its push at each contact, then the tyres. Left out are the
    // wheels' world transforms and roll angles it keeps for drawing, and its speed figure: the
    // visuals are posed from the tyres' own spin, and nothing reads them.
    for (int i = 0; i < getNumWheels(); ++i) rayCast(m_wheelInfo[i]);
    updateSuspension(step);
    btRigidBody* body = getRigidBody();
    for (int i = 0; i < getNumWheels(); ++i) {
        const btWheelInfo& wheel = m_wheelInfo[i];
        btScalar force = wheel.m_wheelsSuspensionForce;
        if (force > wheel.m_maxSuspensionForce) force = wheel.m_maxSuspensionForce;
        const btVector3 impulse = wheel.m_raycastInfo.m_contactNormalWS * force * step;
        const btVector3 relpos = wheel.m_raycastInfo.m_contactPointWS - body->getCenterOfMassPosition();
        body->applyImpulse(impulse, relpos);
    }
    updateFriction(step);
    owner_.raycaster->batch = nullptr;
}

// The wheels' rays this step (from each hard point along the wheel's direction, suspension at rest
// plus radius, as btRaycastVehicle casts them) lie in one box: the broadphase is walked once for it.
void VehicleController::Impl::batchWheelRays() {
    const btTransform& frame = vehicle->getChassisWorldTransform();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        const btWheelInfo& w = vehicle->getWheelInfo(i);
        const btVector3 from = frame(w.m_chassisConnectionPointCS);
        const btScalar reach = w.getSuspensionRestLength() + w.m_wheelsRadius;
        const btVector3 to = from + frame.getBasis() * w.m_wheelDirectionCS * reach;
        lo.setMin(from);
        lo.setMin(to);
        hi.setMax(from);
        hi.setMax(to);
    }
    if (vehicle->getNumWheels() == 0 || !world) return;
    const btVector3 pad(0.05f, 0.05f, 0.05f);  // the rays' own rounding
    world->rayBatch(toGlm(lo - pad), toGlm(hi + pad), wheelRays);
    raycaster->batch = &wheelRays;
}

void TyreVehicle::updateFriction(btScalar step) { owner_.tyres(step); }

// ---- presets ------------------------------------------------------------------------------

VehicleTuning VehicleTuning::truck() { return {}; }

VehicleTuning VehicleTuning::car() {
    VehicleTuning t;
    t.wheelRadius = 0.33f;
    t.suspensionTravel = 0.2f;
    t.suspensionStiffness = 40;
    t.rollInfluence = 0.25f;
    t.grip = 1.05f;
    t.slideGrip = 0.72f;
    t.peakSlipAngle = 8;
    t.wheelInertia = 1.2f;
    t.maxTorque = 260;
    t.torqueCurve = {{900, 0.6f}, {2500, 0.85f}, {4200, 1}, {5800, 0.9f}, {6800, 0.7f}};
    t.idleRpm = 900;
    t.maxRpm = 7000;
    t.shiftUpRpm = 6300;
    t.shiftDownRpm = 2800;
    t.gears = {3.4f, 2.1f, 1.45f, 1.1f, 0.87f};
    t.reverseGear = 3.3f;
    t.finalDrive = 3.9f;
    t.drivetrainEfficiency = 0.9f;
    t.engineBraking = 0.12f;
    t.shiftTime = 0.2f;
    t.topSpeed = 180;
    t.reverseTopSpeed = 30;
    t.brakeTorque = 2200;
    t.rearBrakeBalance = 0.7f;
    t.handbrakeTorque = 3000;
    t.maxSteerAngle = 35;
    t.steerRate = 150;
    t.analogSteerRate = 400;
    t.drag = 0.42f;
    t.rollingResistance = 0.013f;
    return t;
}

std::vector<WheelSpec> VehicleTuning::fourWheels(float halfTrack, float frontZ, float rearZ, float radius) {
    std::vector<WheelSpec> w(4);
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        w[i].position = {i % 2 ? halfTrack : -halfTrack, radius, front ? frontZ : rearZ};
        w[i].radius = radius;
        w[i].steered = front;
        w[i].driven = w[i].handbrake = !front;
    }
    return w;
}

// ---- building -----------------------------------------------------------------------------

std::vector<WheelSpec> VehicleController::Impl::cornerWheels() const {
    const auto [mn, mx] = body->localBounds();
    const float r = self.tuning.wheelRadius;
    const float inset = std::max(1.1f * r, 0.18f * (mx.z - mn.z));
    auto w = VehicleTuning::fourWheels((mx.x - mn.x) / 2 - 0.05f, mx.z - inset, mn.z + inset, r);
    for (auto& s : w) s.position.x += (mx.x + mn.x) / 2;
    return w;
}

void VehicleController::Impl::build() {
    btRigidBody* rb = body->bulletBody();
    const VehicleTuning& t = self.tuning;
    raycaster = std::make_unique<Raycaster>(*world, self.object());
    btRaycastVehicle::btVehicleTuning bt;
    vehicle = std::make_unique<TyreVehicle>(bt, rb, raycaster.get(), *this);
    vehicle->setCoordinateSystem(0, 1, 2);
    const std::vector<WheelSpec> specs = t.wheels.empty() ? cornerWheels() : t.wheels;
    const float n = static_cast<float>(std::max<std::size_t>(specs.size(), 1));
    const float k = std::max(t.suspensionStiffness, 1.f);
    const float sag = kGravity / (n * k);
    const float damping = t.suspensionDamping * 2 * std::sqrt(n * k) / n;
    const glm::vec3 com = body->centerOfMass();
    const glm::quat vehicleRot = self.object().rotation();
    wheels.clear();
    float frontZ = 0, rear = 0;
    int fronts = 0, rears = 0;
    for (const WheelSpec& spec : specs) {
        WheelState w;
        w.spec = spec;
        w.staticLength = t.suspensionTravel;
        const glm::vec3 hardPoint = spec.position + glm::vec3(0, w.staticLength, 0) - com;
        btWheelInfo& wi = vehicle->addWheel(toBt(hardPoint), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                            w.staticLength + sag, spec.radius, bt, spec.steered);
        wi.m_suspensionStiffness = k;
        wi.m_wheelsDampingCompression = damping;
        wi.m_wheelsDampingRelaxation = damping * 1.3f;
        wi.m_maxSuspensionTravelCm = t.suspensionTravel * 100;
        wi.m_maxSuspensionForce = body->mass() * kGravity * 3;
        wi.m_rollInfluence = t.rollInfluence;
        if (Object* v = spec.visual.get()) w.visualBase = glm::inverse(vehicleRot) * v->rotation();
        if (spec.steered)
            frontZ += spec.position.z, ++fronts;
        else
            rear += spec.position.z, ++rears;
        wheels.push_back(w);
    }
    rearZ = rears ? rear / static_cast<float>(rears) : 0;
    wheelbase = fronts && rears ? std::max(frontZ / static_cast<float>(fronts) - rearZ, 0.5f) : 1.f;
    vehicle->resetSuspension();
    world->bulletWorld().addAction(vehicle.get());
}

void VehicleController::Impl::teardown() {
    if (vehicle && world) world->bulletWorld().removeAction(vehicle.get());
    vehicle.reset();
    raycaster.reset();
}

// ---- per step -----------------------------------------------------------------------------

void VehicleController::Impl::control(float dt) {
    const VehicleTuning& t = self.tuning;
    Input& in = self.engine().input();
    const btRigidBody* rb = body->bulletBody();
    const float v = body->inWorld() ? rb->getLinearVelocity().dot(toBt(self.object().forward())) : 0.f;
    const float kmh = v * 3.6f;
    float steerInput = 0;
    throttle = brake = handbrake = 0;
    if (self.canControl && self.isActive()) {
        const float vertical = std::clamp(in.axis("Vertical"), -1.f, 1.f);
        steerInput = std::clamp(in.axis("Horizontal"), -1.f, 1.f);
        brake = std::clamp(in.axis("Brake"), 0.f, 1.f);
        if (in.button("Jump") || in.key("Space")) brake = 1;
        handbrake = std::clamp(in.axis("Handbrake"), 0.f, 1.f);
        // The pedal against the motion brakes; the gear changes direction only near a standstill.
        if (vertical > 0.05f) {
            if (reverse && v < -0.5f)
                brake = std::max(brake, vertical);
            else
                reverse = false, throttle = vertical;
        } else if (vertical < -0.05f) {
            if (!reverse && v > 0.5f)
                brake = std::max(brake, -vertical);
            else
                reverse = true, throttle = -vertical;
        }
        // Hold still at a standstill instead of creeping down a slope.
        if (throttle == 0 && brake == 0 && std::abs(v) < 0.5f) brake = 0.3f;
    } else {
        brake = 1;
    }
    const float limit = reverse ? t.reverseTopSpeed : t.topSpeed;
    throttle *= std::clamp((limit - std::abs(kmh)) / 3, 0.f, 1.f);

    // The lock at speed asks the tyres for a little more than they can give: the vehicle turns as
    // tight as it can, and a player who insists slides.
    const float gripLock = std::atan(wheelbase * t.grip * kGravity * t.steerGripMargin / std::max(v * v, 1e-3f));
    const float lock = std::min(glm::radians(t.maxSteerAngle), gripLock);
    const float rate =
        glm::radians(VehicleSettings::of(self.engine()).analogSteering() ? t.analogSteerRate : t.steerRate) * dt;
    steer += std::clamp(steerInput * lock - steer, -rate, rate);
}

void VehicleController::Impl::frozen() {
    for (WheelState& w : wheels) {
        w.omega = 0;
        w.absScale = 1;
        w.t = {};
    }
    absActing = espActing = tcsActing = false;
}

void VehicleController::Impl::engineAndBrakes(float dt, const btRigidBody& rb, float v) {
    const VehicleTuning& t = self.tuning;
    float omega = 0;
    int driven = 0;
    for (const WheelState& w : wheels)
        if (w.spec.driven) omega += w.omega, ++driven;
    if (driven) omega /= static_cast<float>(driven);

    // Automatic gearbox.
    const int top = static_cast<int>(t.gears.size());
    if (reverse)
        gear = -1;
    else if (gear < 1)
        gear = 1;
    auto ratioOf = [&](int g) {
        const float r = g < 0 ? t.reverseGear : (top ? t.gears[static_cast<std::size_t>(std::min(g, top) - 1)] : 1.f);
        return r * t.finalDrive;
    };
    // Shifts follow the road speed, so a spinning wheel bounces off the limiter instead of
    // dragging the gearbox up and down.
    const float radius = wheels.empty() ? 0.5f : wheels.front().spec.radius;
    auto roadRpm = [&](int g) { return std::abs(v) / radius * kRadPerSecToRpm * ratioOf(g); };
    if (shiftTimer > 0) {
        shiftTimer -= dt;
    } else if (gear > 0 && gear < top && roadRpm(gear) > t.shiftUpRpm) {
        ++gear;
        shiftTimer = t.shiftTime;
    } else if (gear > 1 && roadRpm(gear) < t.shiftDownRpm) {
        --gear;
        shiftTimer = t.shiftTime * 0.5f;
    }
    const float ratio = ratioOf(gear);
    const float wheelRpm = std::abs(omega) * kRadPerSecToRpm * ratio;
    rpm = std::clamp(wheelRpm, t.idleRpm, t.maxRpm);  // below idle the clutch slips
    float torque = 0;
    if (shiftTimer <= 0) {
        if (wheelRpm < t.maxRpm) torque = throttle * curveAt(t.torqueCurve, rpm) * t.maxTorque * (1 - 0.5f * damage);
        if (throttle < 0.05f && wheelRpm > t.idleRpm) torque -= t.engineBraking * t.maxTorque * (rpm / t.maxRpm);
    }
    const float perWheel = driven ? torque * ratio * t.drivetrainEfficiency * (gear < 0 ? -1.f : 1.f) / driven : 0.f;

    // Stability control: brake single wheels against a yaw the steering does not ask for.
    const btVector3 up = rb.getCenterOfMassTransform().getBasis().getColumn(1);
    float espLeft = 0, espRight = 0;  // torque per side
    bool espFront = true;
    espActing = false;
    if (self.stabilityControl && v > 5 && !reverse) {
        const float yaw = rb.getAngularVelocity().dot(up);
        float wanted = v * std::tan(steer) / wheelbase;
        const float most = 0.85f * t.grip * kGravity / v;
        wanted = std::clamp(wanted, -most, most);
        const float error = yaw - wanted;
        if (std::abs(error) > kEspDeadband) {
            const btVector3 inertia = rb.getInvInertiaDiagLocal();
            const float iz = inertia.y() > 0 ? 1 / inertia.y() : 0;
            float halfTrack = 0.5f;
            for (const WheelState& w : wheels) halfTrack = std::max(halfTrack, std::abs(w.spec.position.x));
            const float force = iz * (std::abs(error) - kEspDeadband) / kEspTime / halfTrack;
            const float brakeTq = std::min(force * radius, t.brakeTorque);
            // Braking the wheels on one side turns the vehicle toward that side.
            (error > 0 ? espLeft : espRight) = brakeTq;
            espFront = std::abs(yaw) > std::abs(wanted);  // oversteer: outer front; understeer: inner rear
            espActing = true;
        }
    }

    tcsActing = false;
    bool spinning = false;
    absActing = false;
    for (WheelState& w : wheels) {
        const float r = w.spec.radius;
        const float load = w.t.load;
        // Drive, with traction control taking back torque a spinning tyre cannot use.
        w.drive = w.spec.driven ? perWheel * (espActing ? 0.5f : 1.f) : 0.f;
        if (self.tractionControl && w.spec.driven && w.drive != 0) {
            if (w.t.grounded && w.t.slip * (w.drive > 0 ? 1 : -1) > std::max(0.6f, 0.08f * std::abs(v)))
                spinning = true;
            const float cap = t.grip * load * r * 1.05f;
            const float capped = std::clamp(w.drive * tcsScale, -cap, cap);
            if (std::abs(capped) < std::abs(w.drive) - 1) tcsActing = true;
            w.drive = capped;
        }
        // Brakes.
        float tb = brake * t.brakeTorque * (w.spec.steered ? 1.f : t.rearBrakeBalance);
        const bool handLocked = w.spec.handbrake && handbrake > 0;
        if (handLocked) tb = std::max(tb, handbrake * t.handbrakeTorque);
        const bool left = w.spec.position.x < 0;
        if (espActing && w.spec.steered == espFront) tb += left ? espLeft : espRight;
        if (self.antiLockBraking && !handLocked && tb > 0 && std::abs(v) > 2) {
            // Judged on the wheel's own ground speed: a vehicle sliding sideways barely rolls.
            const float skid = -w.t.slip * (w.groundSpeed > 0 ? 1.f : -1.f) / std::max(std::abs(w.groundSpeed), 1.f);
            w.absScale = skid > kAbsSlip ? std::max(0.1f, w.absScale * 0.5f) : std::min(1.f, w.absScale + 5 * dt);
            const float applied = std::min(tb, kAbsShare * t.grip * load * r) * w.absScale;
            if (applied < tb - 1) absActing = true;
            tb = applied;
        } else {
            w.absScale = 1;
        }
        w.brake = tb + t.rollingResistance * load * r;
    }
    if (self.tractionControl)
        tcsScale = spinning ? std::max(0.2f, tcsScale - 4 * dt) : std::min(1.f, tcsScale + 2 * dt);
    else
        tcsScale = 1;
    if (tcsScale < 1) tcsActing = true;
}

void VehicleController::Impl::tyres(float dt) {
    btRigidBody& rb = *vehicle->getRigidBody();
    const btMatrix3x3& basis = rb.getCenterOfMassTransform().getBasis();
    const btVector3 right = basis.getColumn(0), up = basis.getColumn(1), fwd = basis.getColumn(2);
    const float v = rb.getLinearVelocity().dot(fwd);
    const VehicleTuning& t = self.tuning;

    for (std::size_t i = 0; i < wheels.size(); ++i) {
        WheelState& w = wheels[i];
        w.steer = w.spec.steered ? ackermann(steer, w.spec.position.x, w.spec.position.z - rearZ) : 0.f;
        vehicle->setSteeringValue(w.steer, static_cast<int>(i));
        const btWheelInfo& wi = vehicle->getWheelInfo(static_cast<int>(i));
        w.t.grounded = wi.m_raycastInfo.m_isInContact;
        w.t.load = w.t.grounded ? std::min(wi.m_wheelsSuspensionForce, wi.m_maxSuspensionForce) : 0.f;
    }
    engineAndBrakes(dt, rb, v);

    contacts.assign(wheels.size(), {});
    const btVector3 com = rb.getCenterOfMassPosition();
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        WheelState& w = wheels[i];
        const float inertia = std::max(t.wheelInertia, 0.05f);
        w.omega += w.drive / inertia * dt;
        if (!w.t.grounded) {
            // In the air the brake and the bearing slow the wheel to a stop.
            const float dw = w.brake / inertia * dt;
            w.omega = std::abs(w.omega) <= dw ? 0.f : w.omega - std::copysign(dw, w.omega);
            w.t.slip = w.t.lateralSpeed = 0;
            continue;
        }
        const btWheelInfo& wi = vehicle->getWheelInfo(static_cast<int>(i));
        const btVector3 n = wi.m_raycastInfo.m_contactNormalWS;
        if (w.steer != w.trigSteer || std::signbit(w.steer) != std::signbit(w.trigSteer)) {
            w.trigSteer = w.steer;
            w.cosSteer = std::cos(w.steer);
            w.sinSteer = std::sin(w.steer);
        }
        const btVector3 heading = fwd * w.cosSteer + right * w.sinSteer;
        TyreContact& c = contacts[i];
        c.fwd = (heading - n * heading.dot(n)).normalized();
        c.side = n.cross(c.fwd).normalized();
        const btVector3 p = wi.m_raycastInfo.m_contactPointWS;
        c.relpos = p - com;
        c.rollpos = c.relpos - up * (up.dot(c.relpos) * (1 - t.rollInfluence));
        c.kLong = rb.computeImpulseDenominator(p, c.fwd);
        c.kLat = rb.computeImpulseDenominator(p, c.side);
        // Cornering force grows with the slip angle up to its peak and falls toward sliding grip
        // beyond it; held to what stops the sideways motion, so a parked vehicle does not creep.
        const btVector3 vel = rb.getVelocityInLocalPoint(c.relpos);
        const float lat = vel.dot(c.side);
        const float alpha = std::atan2(std::abs(lat), std::max(std::abs(vel.dot(c.fwd)), 1.f));
        const float peak = glm::radians(std::max(t.peakSlipAngle, 0.5f));
        const float latMu = alpha <= peak
                                ? t.grip * alpha / peak
                                : t.grip - (t.grip - t.slideGrip) * std::min((alpha - peak) / (2 * peak), 1.f);
        c.latBound = (lat > 0 ? -1.f : 1.f) * latMu * w.t.load * dt;
        // A wheel that slipped at the end of the last step (locked, spinning) slides on.
        const float slip = w.t.slip / kSlipToSlide;
        const float longMu = t.slideGrip + (t.grip - t.slideGrip) / (1 + slip * slip);
        const float sideMu = alpha <= peak ? t.grip : latMu;
        c.limit = std::min(longMu, sideMu) * w.t.load * dt;
    }

    // The wheels' brakes, spins and contact patches solved together, a few sweeps.
    {
        ChassisMotion body(rb);
        const float inertia = std::max(t.wheelInertia, 0.05f);
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            const float r = wheels[i].spec.radius;
            contacts[i].spinMass = contacts[i].kLong + r * r / inertia;
        }
        for (int it = 0; it < kTyreIterations; ++it)
            for (std::size_t i = 0; i < wheels.size(); ++i) {
                WheelState& w = wheels[i];
                if (!w.t.grounded) continue;
                TyreContact& c = contacts[i];
                const float r = w.spec.radius;
                const float maxBrake = w.brake * dt;
                const float jb = std::clamp(c.jb - w.omega * inertia, -maxBrake, maxBrake);
                w.omega += (jb - c.jb) / inertia;
                c.jb = jb;

                const btVector3 vel = body.velocityAt(c.relpos);
                const float slip = vel.dot(c.fwd) - w.omega * r;
                const float drift = vel.dot(c.side);
                float jx = c.jx - slip / c.spinMass;
                float jy = c.kLat > 1e-9f ? c.jy - drift / c.kLat : c.jy;
                jy = std::clamp(jy, std::min(0.f, c.latBound), std::max(0.f, c.latBound));
                const float len = hypotOf(jx, jy);
                if (std::abs(jx) > c.limit) {
                    // A locked or spinning wheel slides: the whole friction acts against the patch's
                    // sliding velocity, whichever way the wheel points (a locked wheel does not steer).
                    const float speed = hypotOf(slip, drift);
                    jx = (speed > 1e-4f ? -slip / speed : jx / len) * c.limit;
                    jy = (speed > 1e-4f ? -drift / speed : jy / len) * c.limit;
                } else if (len > c.limit) {
                    jx *= c.limit / len;
                    jy *= c.limit / len;
                }
                const float dx = jx - c.jx, dy = jy - c.jy;
                c.jx = jx;
                c.jy = jy;
                body.applyImpulse(c.fwd * dx + c.side * dy, c.rollpos);
                w.omega -= dx * r / inertia;
            }
        rb.setLinearVelocity(body.linear);
        rb.setAngularVelocity(body.angular);
    }

    // Air drag.
    const btVector3 vel = rb.getLinearVelocity();
    if (t.drag > 0 && vel.length2() > 1e-6f) rb.applyCentralImpulse(-vel * vel.length() * t.drag * dt);

    for (std::size_t i = 0; i < wheels.size(); ++i) {
        WheelState& w = wheels[i];
        w.spin = std::fmod(w.spin + w.omega * dt, 6.2831853f);
        w.t.angularVelocity = w.omega;
        if (!w.t.grounded) continue;
        const btVector3 pv = rb.getVelocityInLocalPoint(contacts[i].relpos);
        w.groundSpeed = pv.dot(contacts[i].fwd);
        w.t.slip = w.omega * w.spec.radius - w.groundSpeed;
        w.t.lateralSpeed = pv.dot(contacts[i].side);
    }
}

// ---- component ----------------------------------------------------------------------------

VehicleController::VehicleController(VehicleTuning t) : tuning(std::move(t)), impl_(std::make_unique<Impl>(*this)) {}

VehicleController::~VehicleController() { impl_->teardown(); }

VehicleController* VehicleController::active(Engine& engine) {
    VehicleRegistry& r = registry(engine);
    if (VehicleController* c = r.chosen.get())
        if (c->activeAndEnabled()) return c;
    for (auto it = r.shown.rbegin(); it != r.shown.rend(); ++it)
        if (VehicleController* c = it->get())
            if (c->activeAndEnabled()) return c;
    return nullptr;
}

void VehicleController::makeActive() { registry(engine()).chosen = this; }

bool VehicleController::isActive() const { return active(engine()) == this; }

void VehicleController::onEnable() {
    VehicleRegistry& r = registry(engine());
    std::erase_if(r.shown, [this](const Ref<VehicleController>& c) { return c.empty() || c.get() == this; });
    r.shown.emplace_back(this);
    impl_->world = PhysicsWorld::of(engine());
    impl_->body = object().get<RigidBody>();
    if (impl_->body) {
        impl_->body->setNeverSleep(true);
        impl_->body->setDamping(0, 0.05f);  // the vehicle's own drag and rolling resistance slow it
    }
}

void VehicleController::onDisable() {
    VehicleRegistry& r = registry(engine());
    std::erase_if(r.shown, [this](const Ref<VehicleController>& c) { return c.empty() || c.get() == this; });
    impl_->teardown();
}

void VehicleController::fixedUpdate() {
    Impl& m = *impl_;
    if (!m.world || !m.body) return;
    // The raycast vehicle lives while its body is in the world.
    if (m.vehicle && !m.body->inWorld()) m.teardown();
    if (!m.vehicle && m.body->inWorld()) m.build();
    m.control(engine().clock().deltaTime());
}

void VehicleController::lateUpdate() {
    Impl& m = *impl_;
    if (!m.vehicle) return;
    const Object& o = object();
    const uint64_t frameVersion = chainVersion(o);
    const glm::mat4 frame = o.worldMatrix();
    const glm::quat rot = o.rotation();
    // A wheel hung on the vehicle itself takes the local pose its world pose gives, by the very
    // sums setPosition and setRotation do, with the vehicle's inverse worked out once for all
    // its wheels instead of once per wheel and call; a parked vehicle's wheels keep theirs.
    glm::mat4 toLocal{1};
    glm::quat unturn{1, 0, 0, 0};
    bool inverted = false;
    for (std::size_t i = 0; i < m.wheels.size(); ++i) {
        WheelState& w = m.wheels[i];
        Object* visual = w.spec.visual.get();
        if (!visual) continue;
        const float length = m.vehicle->getWheelInfo(static_cast<int>(i)).m_raycastInfo.m_suspensionLength;
        const bool hung = visual->parent() == &o;
        if (hung && w.posedVisual == visual->poseVersion() && w.posedFrame == frameVersion &&
            sameBits(w.posedLength, length) && sameBits(w.posedSteer, w.steer) && sameBits(w.posedSpin, w.spin))
            continue;  // posed from these very figures, and nothing moved it since
        const glm::vec3 local = w.spec.position + glm::vec3(0, w.staticLength - length, 0);
        const glm::vec3 at = glm::vec3(frame * glm::vec4(local, 1));
        if (w.steer != w.shownSteer || std::signbit(w.steer) != std::signbit(w.shownSteer)) {
            w.shownSteer = w.steer;
            w.steerTurn = glm::angleAxis(w.steer, glm::vec3(0, 1, 0));
        }
        const glm::quat turned = rot * w.steerTurn * glm::angleAxis(w.spin, glm::vec3(1, 0, 0)) * w.visualBase;
        if (hung) {
            if (!inverted) {
                toLocal = glm::inverse(frame);
                unturn = glm::inverse(rot);
                inverted = true;
            }
            visual->setLocalPosition(glm::vec3(toLocal * glm::vec4(at, 1)));
            visual->setLocalRotation(unturn * turned);
            w.posedFrame = frameVersion;
            w.posedVisual = visual->poseVersion();
            w.posedLength = length;
            w.posedSteer = w.steer;
            w.posedSpin = w.spin;
        } else {
            visual->setPosition(at);
            visual->setRotation(turned);
        }
    }
}

void VehicleController::onCollisionEnter(const Collision& c) {
    if (c.relativeSpeed > kDamageSpeed)
        impl_->damage = std::min(1.f, impl_->damage + (c.relativeSpeed - kDamageSpeed) * 0.03f);
}

float VehicleController::speedKmh() const {
    const RigidBody* b = impl_->body;
    return b ? glm::dot(b->velocity(), object().forward()) * 3.6f : 0.f;
}

float VehicleController::speed() const { return VehicleSettings::of(engine()).fromKmh(std::abs(speedKmh())); }
float VehicleController::topSpeed() const { return VehicleSettings::of(engine()).fromKmh(tuning.topSpeed); }
int VehicleController::gear() const { return impl_->gear; }
float VehicleController::rpm() const { return impl_->rpm; }
float VehicleController::steerAngle() const { return glm::degrees(impl_->steer); }
float VehicleController::damage() const { return impl_->damage; }
void VehicleController::repair() { impl_->damage = 0; }
int VehicleController::wheelCount() const { return static_cast<int>(impl_->wheels.size()); }

VehicleController::WheelTelemetry VehicleController::wheel(int i) const {
    if (i < 0 || i >= wheelCount()) return {};
    return impl_->wheels[static_cast<std::size_t>(i)].t;
}

bool VehicleController::absActing() const { return impl_->absActing; }
bool VehicleController::espActing() const { return impl_->espActing; }
bool VehicleController::tcsActing() const { return impl_->tcsActing; }

}  // namespace cs
