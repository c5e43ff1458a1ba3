/*
 * Plays the intro as two sequences that onStart starts side by side: showText steps through typed
 * lines and staged objects by timed waits, while waitforButton counts down to the skip button.
 * Lines go to the shared Typing instance. SkipBtn freezes the story by setting the engine clock's
 * scale to 0, and RemovePanel or Continue sets it back to 1. Both ways out, the end of showText
 * and Continue, go through toMainMenu, which also restores the service music that onStart lowered.
 */
#include "game/story/cut_scene.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/screen_flow.h"
#include "game/core/sound_manager.h"
#include "game/story/rotator.h"
#include "game/story/typing.h"
#include "services/deploy_config.h"

namespace cs {

Ref<CutScene> CutScene::instance;

void CutScene::onCreate() {
    // The first one created keeps the slot; a later one does not replace it.
    if (!instance) instance = this;
}

void CutScene::onStart() {
    // The live service, not this scene's copy, which gives way to it.
    SoundManager* sound = SoundManager::Instance.get();
    SoundMAnager = sound ? &sound->object() : nullptr;
    setServiceMusicVolume(0.4f);
    start(showText());
    start(waitforButton());

    screen::offerBanner(*this, &CutScene::NewBanner);
}

// Takes the AudioSource on the service object's first child as the music, so the order of its
// children matters. Without a service, a child or a source there, it does nothing.
void CutScene::setServiceMusicVolume(float v) {
    Object* o = SoundMAnager.get();
    if (!o || o->children().empty()) return;
    if (auto* a = o->children().front()->get<AudioSource>()) a->volume = v;
}

void CutScene::type(const std::string& line) {
    str = line;
    Typing* typing = Typing::instance.get();
    if (!typing) {
        log().warn("CutScene: no typewriter in the scene for \"{}\"", line);
        return;
    }
    typing->writer = line;
    typing->StartTypewriter(line);
}

void CutScene::toMainMenu() {
    engine().loadScene("Main_menu screen");
    setServiceMusicVolume(1);
}

// The waits add up to about 112 seconds. The attach button shows from 40 s to 46.5 s and the bins
// are swapped from 48.2 s to 54.6 s, so changing one wait shifts everything after it.
Sequence CutScene::showText() {
    type("Welcome friends to ombrel city.");
    co_await seconds(5);
    type("There is a great hustle and bustle on roads but there are lots of garbage bins that contains waste.");
    co_await seconds(11);
    type("Now its your duty to collect the garbage and dump the garbage bags in dumping yard.");
    co_await seconds(10);
    type("Go to nearest garbage bin");
    setActive(dumpYard, false);
    co_await seconds(9);
    type("Hit the garbage bin attach button is appeared on screen");
    co_await seconds(5);
    setActive(attachButton, true);
    co_await seconds(1.5);
    type("Click on the button to collect the garabge.");
    co_await seconds(5);
    setActive(attachButton, false);
    co_await seconds(1.7);
    setActive(garbagebin, false);
    setActive(truckbin, true);
    co_await seconds(6.38);
    setActive(garbagebin, true);
    setActive(truckbin, false);
    co_await seconds(1.5);
    type("After collecting exact amount of garbage you need to collect in order to clear the level.");
    co_await seconds(5);
    // The Rotator on cam is switched on about 61 seconds in and stays on for the rest of the
    // story.
    if (Rotator* r = componentOf<Rotator>(cam)) r->setEnabled(true);
    co_await seconds(5);
    type("You have to dump the garbage in dumping yard.");
    co_await seconds(8);
    type("Now go dumping yard.");
    co_await seconds(18);
    type("Dump the garabage.");
    co_await seconds(12);
    type("Hope you will love this game.");
    co_await seconds(2);
    setActive(loading, true);
    setText(loadingText, "Loading....");
    co_await seconds(2);
    setText(loadingText, "Fetching data...");
    co_await seconds(2);
    setText(loadingText, "Loading Mode Selection...");
    co_await seconds(2);
    toMainMenu();
}

Sequence CutScene::waitforButton() {
    setActive(skipBtn, false);
    ShowskipBtn.with([](Label& l) { l.object().setActive(true); });
    co_await seconds(1);
    // One second of wait and five steps of one second bring the skip button up 6 seconds after the
    // start.
    for (int n = 5; n >= 1; --n) {
        ShowskipBtn.with([n](Label& l) { l.setText("Skip Button Available in ......" + std::to_string(n)); });
        co_await seconds(1);
    }
    ShowskipBtn.with([](Label& l) { l.object().setActive(false); });
    setActive(skipBtn, true);
}

void CutScene::SkipBtn() {
    engine().clock().setTimeScale(0);
    setActive(SkipVideoPanel, true);
    // Pauses only the sources on shown objects; RemovePanel applies the same test when it resumes
    // them.
    for (const Ref<Object>& s : Sound)
        if (shown(s))
            if (auto* a = componentOf<AudioSource>(s)) a->pause();
}

void CutScene::RemovePanel() {
    engine().clock().setTimeScale(1);
    setActive(SkipVideoPanel, false);
    for (const Ref<Object>& s : Sound)
        if (shown(s))
            if (auto* a = componentOf<AudioSource>(s)) a->resume();
}

void CutScene::Continue() {
    // The freeze sits on the engine's clock, not in this scene, so it is lifted before leaving.
    engine().clock().setTimeScale(1);
    setActive(MAinSound, false);
    screen::leaveBehindCover(*this, loadingPanel, [this] { toMainMenu(); });
    screen::offerInterstitial(*this);
}

void CutScene::Suggest() {
    if (const DeployConfig* cfg = engine().service<DeployConfig>())
        engine().device().openUrl(cfg->storePageOfThisGame());
    else
        log().warn("CutScene: no deployment settings, no store page to open");
}

void CutScene::NewBanner() { screen::showBanner(); }

void CutScene::NewInterstial() { screen::showInterstitial(); }

}  // namespace cs
