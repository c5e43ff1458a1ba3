// The floor under bench_process's BM_StartToExit: a program that loads the shared libraries the
// game's headless runs load (Bullet's three and the C++ runtime beneath them) and ends at once.
// What it takes from exec to exit is the system's share of a start, which no code of the game
// can take back.
#include <btBulletDynamicsCommon.h>

int main(int argc, char**) {
    // Never run: naming a world's parts keeps the linker from dropping Bullet's libraries.
    if (argc > 1000) {
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.stepSimulation(0.01f);
    }
    return 0;
}
