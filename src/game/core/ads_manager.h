#pragma once
// Despite its name this serves no advertising: it keeps the menu music's volume, sets the
// steering mode and opens the game's store page, the maker's page and the privacy policy. One
// live copy survives scene loads; later copies destroy themselves when created.
#include "engine/object.h"
#include "engine/ref.h"

namespace cs {

struct DeployConfig;

class AdsManager : public Component {
public:
    static Ref<AdsManager> Instance;

    bool isTestAd = false;
    // Erase the whole saved game state when this object's scene starts.
    bool isDeleteAll = false;

    void play_bgMusic();
    void stop_bgMusic();  // the music keeps playing, silent
    void set_vol_bgMusic(float vol);
    void setControler(int val);
    void rateUs();
    void moeGame();
    void privacyPolicy();

    void onCreate() override;
    void onStart() override;

private:
    void setMenuMusicVolume(float v);
    const DeployConfig* pages() const;
    bool duplicate_ = false;
};

}  // namespace cs
