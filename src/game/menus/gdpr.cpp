#include "game/menus/gdpr.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "services/deploy_config.h"

namespace cs {

void GDPR::onStart() {
    if (engine().state().getInt("result_gdpr", 0) != 0) {
        loadScene();
        setActive(mainPanel, false);
    } else {
        setActive(mainPanel, true);
    }
}

void GDPR::onYesClick() {
    engine().state().setInt("result_gdpr", 1);
    engine().state().setInt("result_gdpr_sdk", 1);
    loadScene();
}

void GDPR::onNoClick() {
    engine().state().setInt("result_gdpr", 0);
    engine().state().setInt("result_gdpr_sdk", 0);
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
