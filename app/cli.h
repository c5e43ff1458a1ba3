#pragma once
// The command line: `curbside` (the window), `curbside sim ...` (headless runner),
// `curbside bot ...` (the autoplay bot).
namespace cs::app {

int runCli(int argc, char** argv);

}  // namespace cs::app
