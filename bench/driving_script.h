#pragma once
// The scripted window run the render and process benchmarks both play: "Game_Play" on career
// level 2 with a fixed seed, so every run is the same. The truck drives down the road to the
// first bin, stands while it is lifted (the player presses Attach as soon as it shows), then
// drives on through the city at speed: 24 s of frames, as real play draws them. The window size
// and --dump are the caller's.
namespace bench {
constexpr const char* kDrivingScript =
    "--seed 1 --scene Game_Play --set SelectMode=i:2 --set SelectLevel=i:2"
    " --at 4:click:ok_btn --at 5:axis:Vertical=1 --at 8.2:click:DumberAttactButton --run 24";
}  // namespace bench
