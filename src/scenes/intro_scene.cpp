/*
 * Builds the intro story in code: a street set with a truck, two bins, a dumping yard and an
 * orbiting camera, then the canvas with the story text, buttons and panels. buildGameIntro creates
 * the CutScene, and stage and overlay fill in its pointers as they make each object. Objects the
 * story reveals later are built here but left inactive, so the set is complete before it starts.
 * Button presses go back to the same CutScene through lambdas.
 */
#include "scenes/intro_scene.h"

#include "engine/audio.h"
#include "game/core/audio_clips.h"
#include "game/core/sound_services.h"
#include "game/story/cut_scene.h"
#include "game/story/rotator.h"
#include "game/story/typing.h"
#include "scenes/ad_kit.h"
#include "scenes/city_life.h"
#include "scenes/scene_kit.h"

namespace cs::scenes {

using kit::indexed;
using kit::Place;

namespace {

const Color kCard{0.05f, 0.08f, 0.12f, 0.9f};
const Color kGold = Color::rgb(0xffd54f);

// Returns the new source by reference so the caller can still adjust it, as the two engine loops
// do with their volume.
AudioSource& sound(Object& o, const char* clip, bool loop) {
    auto& a = o.add<AudioSource>();
    a.clip = clip;
    a.loop = loop;
    a.playOnCreate = true;
    return a;
}

void stage(Engine& e, CutScene& story) {
    kit::group(e, "Sun").add<Sun>();
    const MaterialPtr grass = makeMaterial("grass", Color::rgb(0x6fa85a));
    const MaterialPtr road = makeMaterial("asphalt", Color::rgb(0x3b3f45));
    const MaterialPtr building = makeMaterial("building", Color::rgb(0xd8c8a8));
    const MaterialPtr bin = makeMaterial("trash_bin", Color::rgb(0x2e7d32));
    const MaterialPtr truckPaint = makeMaterial("truck_body", Color::rgb(0xf2a900));
    const MaterialPtr dark = makeMaterial("truck_dark", Color::rgb(0x333333));
    const MaterialPtr yardFloor = makeMaterial("yard", Color::rgb(0x8a7a62));

    Object& street = kit::group(e, "street");
    kit::box(e, "ground", &street, {0, -0.05f, 0}, {160, 0.1f, 160}, grass);
    kit::box(e, "road", &street, {0, 0.01f, 0}, {120, 0.02f, 10}, road);
    // The height is 10 + (i % 3) * 4 and the centre sits at half of that, which keeps every base
    // at y 0: for i = 2 the box is 18 high and centred at 9. Change both formulas together.
    for (int i = 0; i < 6; ++i)
        kit::box(e, indexed("building", i), &street, {-40.f + 16.f * i, 5.f + (i % 3) * 2.f, 16},
                 {11, 10.f + (i % 3) * 4.f, 10}, building);

    // The truck is laid out along its own z axis while the road runs along x, so the turn of 90
    // lines it up with the road.
    Object& truck = kit::group(e, "truck", &street, {-6, 0, -1.5f}, 90);
    kit::box(e, "truck_body", &truck, {0, 1.6f, -0.8f}, {2.4f, 2.4f, 5.2f}, truckPaint);
    kit::box(e, "truck_cab", &truck, {0, 1.4f, 2.6f}, {2.4f, 2.0f, 1.8f}, truckPaint);
    // Odd w picks the positive x side and w below 2 the cab end: w = 1 lands at x 1.2, z 2.4, and
    // w = 2 at x -1.2, z -2.4.
    for (int w = 0; w < 4; ++w)
        kit::mesh(e, indexed("truck_wheel", w), &truck, Shape::Cylinder,
                   {w % 2 ? 1.2f : -1.2f, 0.5f, w < 2 ? 2.4f : -2.4f}, {1.0f, 0.4f, 1.0f}, dark);
    Object& engineHum = kit::group(e, indexed("Sound", 1), &truck);
    sound(engineHum, clips::kEngineHum, true).volume = 0.3f;

    Object& truckBin = kit::box(e, "truckbin", &truck, {0, 2.2f, 4.0f}, {1, 1.2f, 1}, bin);
    // Starts hidden because the roadside bin is the one on show at first; the story holds pointers
    // to both.
    truckBin.setActive(false);
    // Heard when the bin swings onto the truck.
    Object& fall = kit::group(e, indexed("Sound", 2), &truckBin);
    sound(fall, clips::kGarbageFall, false);
    Object& roadsideBin = kit::box(e, "garbagebin", &street, {1, 0.7f, 4.2f}, {1.2f, 1.4f, 1.2f}, bin);
    // People on the pavement in front of the houses while the story is told.
    placeWalker(e, "pedestrian[0]", Color::rgb(0x8e24aa), {{-34, 8.5f}, {14, 8.5f}});
    // The two walkers go opposite ways at z 8.5 and 9.5, between the road edge at z 5 and the
    // house fronts at z 11.
    placeWalker(e, "pedestrian[1]", Color::rgb(0x00897b), {{10, 9.5f}, {-30, 9.5f}}, 1.1f);

    Object& yard = kit::group(e, "dumpYard", &street, {24, 0, 10});
    kit::box(e, "yard_floor", &yard, {0, 0.03f, 0}, {18, 0.04f, 14}, yardFloor);
    for (int i = 0; i < 3; ++i)
        kit::box(e, indexed("yard_heap", i), &yard, {-5.f + 5.f * i, 0.8f, 3}, {3.5f, 1.6f, 3}, yardFloor);

    // The camera orbits the street once the tutorial moves on to the dumping yard.
    Object& camPivot = kit::group(e, "cam", nullptr, {0, 0, 2});
    auto& rotator = camPivot.add<Rotator>();
    rotator.speed = 12;
    rotator.setEnabled(false);
    // As a child of the pivot the camera is carried round it, 22 units out and 9 up. With the
    // pivot at z 2 it starts at z -20.
    Object& view = kit::group(e, "cam_view", &camPivot, {0, 9, -22});
    view.setLocalEuler({18, 0, 0});
    view.add<Camera>();

    // The truck idling: the story's main sound.
    Object& mainSound = kit::group(e, "MAinSound");
    sound(mainSound, clips::kEngineHum, true).volume = 0.5f;

    story.garbagebin = &roadsideBin;
    story.truckbin = &truckBin;
    story.dumpYard = &yard;
    story.cam = &camPivot;
    story.MAinSound = &mainSound;
    // The order matches the numbers in the object names: engineHum is 1 and fall is 2, with
    // mainSound at 0. Keep both in step when adding a sound.
    story.Sound = {&mainSound, &engineHum, &fall};
}

void overlay(Engine& e, CutScene& story) {
    Object& c = kit::canvas(e, "Canvas");

    Object& bar = kit::panel(e, "story_bar", &c, {{0.5f, 1}, {1100, 150}, {0, -24}, {0.5f, 1}}, kCard);
    auto& typing = kit::label(e, "text", &bar, {{0.5f, 0.5f}, {1060, 130}}, "", 34).add<Typing>();
    // Typing sits on the label's own object, so its target is the Label found there.
    typing.text = typing.object().get<Label>();
    typing.timeBtwChars = 0.05f;
    typing.leadingChar = "_";
    typing.clearAtStart = true;

    // Placed at the same corner and offset as skipBtn, which starts hidden, so the notice has the
    // spot first. The story keeps the Label component here, not its object.
    story.ShowskipBtn = kit::label(e, "ShowskipBtn", &c, {{1, 0}, {480, 60}, {-24, kit::kBelowBanner}, {1, 0}}, "Skip available soon",
                                   28, Color{1, 1, 1, 0.85f})
                            .get<Label>();
    Object& skip = kit::button(
        e, "skipBtn", &c, {{1, 0}, {200, 72}, {-24, kit::kBelowBanner}, {1, 0}}, "SKIP", [&story] { story.SkipBtn(); },
        Color::rgb(0x455a64));
    skip.setActive(false);
    story.skipBtn = &skip;
    // Buttons are passed by name, so these strings must match the names given when the buttons
    // were created.
    kit::keys(c, {"skipBtn"}, "skipBtn");

    // Staged only: the tutorial points at it, nothing happens on a press.
    Object& attach =
        kit::image(e, "attachButton", &c, {{1, 0.5f}, {220, 90}, {-40, 0}, {1, 0.5f}}, Color::rgb(0x2f8f4e));
    kit::label(e, "attachButton_text", &attach, {{0.5f, 0.5f}, {220, 90}}, "ATTACH", 34);
    attach.setActive(false);
    story.attachButton = &attach;

    // Clear of the story bar below it.
    Object& panel =
        kit::panel(e, "SkipVideoPanel", &c, {{0.5f, 0.5f}, {760, 400}, {0, -20}}, Color{0.05f, 0.08f, 0.12f, 0.96f});
    panel.get<UiRect>()->layer = 5;
    panel.setActive(false);
    kit::label(e, "skip_title", &panel, {{0.5f, 0}, {700, 70}, {0, 24}, {0.5f, 0}}, "Skip the story?", 46, kGold);
    kit::label(e, "skip_text", &panel, {{0.5f, 0.38f}, {680, 90}},
               "The story shows you how to collect and dump the garbage.", 28);
    // Centred at -165 and 165 and 300 wide, the two choices leave a gap of 30 between them. Their
    // bottom edge is 100 above the panel's, which clears the rating button, whose top is at 28 +
    // 56 = 84.
    kit::button(e, "Continue_btn", &panel, {{0.5f, 1}, {300, 84}, {-165, -100}, {0.5f, 1}}, "YES, SKIP",
                [&story] { story.Continue(); });
    kit::button(
        e, "RemovePanel_btn", &panel, {{0.5f, 1}, {300, 84}, {165, -100}, {0.5f, 1}}, "NO, WATCH",
        [&story] { story.RemovePanel(); }, Color::rgb(0x455a64));
    kit::button(
        e, "Suggest_btn", &panel, {{0.5f, 1}, {300, 56}, {0, -28}, {0.5f, 1}}, "Rate this game",
        [&story] { story.Suggest(); }, Color::rgb(0x1f6fd1));
    kit::keys(panel, {"Continue_btn"}, "RemovePanel_btn");
    story.SkipVideoPanel = &panel;

    // Makes a hidden, fully opaque sheet over the whole canvas. Its layer must be above the skip
    // panel's 5 to cover that panel too.
    auto cover = [&](const char* name, int layer) -> Object& {
        Object& o =
            kit::panel(e, name, &c, kit::kFill, Color{0.03f, 0.04f, 0.06f, 1});
        o.get<UiRect>()->layer = layer;
        o.setActive(false);
        return o;
    };
    Object& loading = cover("loading", 10);
    story.loadingText = &kit::label(e, "loadingText", &loading, {{0.5f, 0.5f}, {800, 80}}, "", 44);
    story.loading = &loading;
    Object& skipCover = kit::loadingCover(e, "loadingPanel", &c, 11);
    skipCover.setActive(false);
    story.loadingPanel = &skipCover;
}

}  // namespace

void buildGameIntro(Engine& e) {
    addSoundServices(e);
    Object& root = kit::group(e, "CutScene");
    // Must exist before the two calls below: both write to its fields, and the button lambdas hold
    // a reference to it, so it has to live as long as the buttons can be pressed.
    auto& story = root.add<CutScene>();
    stage(e, story);
    overlay(e, story);
}

}  // namespace cs::scenes
