#pragma once
// Places the sound service and the music-and-links object in the scene being built. Every scene
// the game or the runner can start in calls it; the copies of later scenes give way to the live
// ones.
namespace cs {

class Engine;

void addSoundServices(Engine& engine);

}  // namespace cs
