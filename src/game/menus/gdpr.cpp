/*
 * Routes the player by the saved result_gdpr: a non-zero value loads scene 1 straight from
 * onStart, while zero shows mainPanel and waits for a click. Either answer is written to
 * result_gdpr and result_gdpr_sdk alike before the screen is left.
 */
#include "game/menus/gdpr.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "game/core/saved_keys.h"
#include "services/deploy_config.h"

namespace cs {

void GDPR::onStart() {
    if (keys::result_gdpr.get(engine().state()) != 0) {
        loadScene();
        setActive(mainPanel, false);
    } else {
        setActive(mainPanel, true);
    }
}

void GDPR::onYesClick() {
    keys::result_gdpr.set(engine().state(), 1);
    keys::result_gdpr_sdk.set(engine().state(), 1);
    loadScene();
}

void GDPR::onNoClick() {
    keys::result_gdpr.set(engine().state(), 0);
    keys::result_gdpr_sdk.set(engine().state(), 0);
    engine().device().quit();
}

void GDPR::onPLClick() {
    if (const DeployConfig* cfg = engine().service<DeployConfig>())
        engine().device().openUrl(cfg->privacyPolicyPage);
    else
        log().warn("GDPR: no deployment settings, no privacy-policy page to open");
}

void GDPR::loadScene() { engine().loadScene(1); }

}  // namespace cs
