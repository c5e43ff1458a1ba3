/*
 * A bare object becomes a drivable truck here, and a second function builds the gauges that show
 * its state. The vehicle's origin lies on the ground between the wheels, and the body, collider
 * and wheel positions are worked out from the shape relative to it. The wheel objects are made
 * first and linked into the tuning, which is then moved into the controller. The dashboard is
 * separate: its widgets hang under the canvas while the component that refers to them sits on
 * another object.
 */
#include "scenes/vehicle_kit.h"

#include "game/core/audio_clips.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/actors/engine_sound.h"
#include "scenes/scene_kit.h"
#include "services/vehicle_controller.h"

namespace cs::scenes {

namespace {
// Made on the first call and then shared by the hubs of every vehicle.
const MaterialPtr& hubMaterial() {
    static const MaterialPtr m = makeMaterial("wheel_hub", Color::rgb(0xb8bcc2));
    return m;
}
}  // namespace

void equipVehicle(Engine& e, Object& vehicle, const VehicleShape& shape, const MaterialPtr& wheelMaterial) {
    auto& body = vehicle.add<RigidBody>(RigidBody::Type::Kinematic, shape.mass);
    // Low, so the truck stays on its wheels through the city's corners.
    body.setCenterOfMass({0, shape.clearance + 0.2f, 0});
    auto& chassis = vehicle.add<BoxCollider>(glm::vec3(shape.width, shape.height, shape.length));
    // The box starts at the clearance, not at the ground. For garbageTruck the centre is at 0.6 +
    // 2.6 / 2 = 1.9, so the box spans 0.6 to 3.2 and leaves the space below it to the wheels.
    chassis.center = {0, shape.clearance + shape.height / 2, 0};

    VehicleTuning tuning = VehicleTuning::truck();
    // The wheels sit 0.2 inside the sides and a little in from each end. A truck 2.5 wide and 7.5
    // long gets a half track of 1.05, a front axle at 2.45 and a rear axle at -2.25.
    const float halfTrack = shape.width / 2 - 0.2f;
    const float front = shape.length / 2 - 1.3f, rear = -(shape.length / 2 - 1.5f);
    tuning.wheels = VehicleTuning::fourWheels(halfTrack, front, rear, shape.wheelRadius);
    for (std::size_t w = 0; w < tuning.wheels.size(); ++w) {
        // The wheel is an unscaled, unturned group, and the tyre and hub below it carry the 90
        // degree tilt that lays their cylinders along the axle. Moving or turning the group
        // therefore moves both meshes together.
        Object& hub = kit::group(e, kit::indexed(vehicle.name() + "_wheel", static_cast<int>(w)), &vehicle,
                                 tuning.wheels[w].position);
        kit::mesh(e, hub.name() + "_tyre", &hub, Shape::Cylinder, {0, 0, 0},
                   {shape.wheelRadius * 2, 0.45f, shape.wheelRadius * 2}, wheelMaterial)
            .setLocalEuler({0, 0, 90});
        // A hub a little wider than the tyre shows on both faces.
        kit::mesh(e, hub.name() + "_hub", &hub, Shape::Cylinder, {0, 0, 0},
                   {shape.wheelRadius * 1.05f, 0.47f, shape.wheelRadius * 1.05f}, hubMaterial())
            .setLocalEuler({0, 0, 90});
        // The link must be made before the tuning is moved into the controller below; after that
        // this local copy is spent.
        tuning.wheels[w].visual = &hub;
    }
    vehicle.add<VehicleController>(std::move(tuning));

    auto& hum = vehicle.add<AudioSource>();
    hum.clip = clips::kEngineHum;
    hum.loop = true;
    hum.volume = 0.35f;
    vehicle.add<EngineSound>().source = &hum;
}

Dashboard& addDashboard(Engine& e, Object& canvas, Object& owner) {
    auto& dash = owner.add<Dashboard>();
    Object& gauges =
        kit::panel(e, "dashboard", &canvas, {{0.5f, 1}, {300, 84}, {0, -12}, {0.5f, 1}}, Color{0.05f, 0.07f, 0.1f, 0.78f});
    gauges.get<Panel>()->cornerRadius = 14;
    Object& speed = kit::label(e, "speedText", &gauges, {{0, 0.5f}, {104, 70}, {52, -4}, {0, 0.5f}}, "0", 54);
    speed.get<Label>()->align = Label::Align::Right;
    kit::label(e, "unitText", &gauges, {{0, 0.5f}, {76, 30}, {162, 14}, {0, 0.5f}}, "km/h", 22,
               Color::rgb(0xb0bec5))
        .get<Label>()
        ->align = Label::Align::Left;
    Object& gearBox = kit::panel(e, "gear_box", &gauges, {{1, 0.5f}, {46, 56}, {-12, 0}, {1, 0.5f}},
                                 Color{1, 1, 1, 0.12f});
    dash.gearText = kit::label(e, "gearText", &gearBox, {{0.5f, 0.5f}, {46, 56}}, "N", 36, Color::rgb(0xffca28))
                        .get<Label>();
    dash.gauges = &gauges;
    dash.speedText = speed.get<Label>();
    // Found by the name given to the label above, and dereferenced unchecked, so the two strings
    // must stay the same.
    dash.unitText = gauges.child("unitText")->get<Label>();
    // Amber warning lamps down the gauges' left edge, lit only while their assist works (the
    // assists' own switches stand above the gauges).
    const char* names[] = {"abs_lamp", "tcs_lamp", "esp_lamp"};
    const char* texts[] = {"ABS", "TCS", "ESP"};
    // The three arrays run in parallel: index i picks the name, the text and the dashboard field
    // of one lamp.
    Ref<Object>* lamps[] = {&dash.absLamp, &dash.tcsLamp, &dash.espLamp};
    for (int i = 0; i < 3; ++i) {
        // The lamps start at 6, 31 and 56 from the top. At 22 high the last ends at 78, inside the
        // 84 of the gauges; a fourth would not fit.
        Object& lamp = kit::panel(e, names[i], &gauges, {{0, 0}, {44, 22}, {8, 6.f + 25.f * i}, {0, 0}},
                                  Color::rgb(0xffa000));
        lamp.get<Panel>()->cornerRadius = 5;
        kit::label(e, std::string(names[i]) + "_text", &lamp, {{0.5f, 0.5f}, {44, 22}}, texts[i], 15,
                   Color::rgb(0x1a1a1a));
        lamp.setActive(false);
        *lamps[i] = &lamp;
    }
    return dash;
}

}  // namespace cs::scenes
