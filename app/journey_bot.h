#pragma once
// A new player's whole way, from the consent screen: accept, the splash, the main menu, Play,
// the intro (skipped), the mode selection, career, the garage, select, level 1, won, NEXT,
// level 2, won, HOME - on the main menu again. Every step is a press of a shown button; the
// levels are played by the career bot.
#include "mode_bots.h"

namespace cs::app {

BotReport playJourney(Session& session);

}  // namespace cs::app
