// The map side of the event interpreter: the current map's events and the party as the
// variable store and the contexts see them, the start of triggered events by the idle main
// context, and whether a party member runs a temporary route.
#pragma once

#include "interpreter/interpreter_services.h"

class Game_Character;
class Game_Interpreter;

// Installs the map link into the interpreter services and the two hooks (start of triggered
// events, party routes) into the interpreter hooks.
void InstallMapInterpreterLink();

// The idle main context starts its next triggered event (Game_Interpreter::StartTriggeredEvent):
// a reserved common event, else the first map event that asks to start and is not being
// erased (every trigger but the automatic one clears the request and turns the event toward
// the player, the direction before kept), else an automatic common event.
void StartTriggeredEvent(Game_Interpreter& context);

// The character of the current map or party that `who` names; null when there is none.
Game_Character* CharacterOf(const Game_CharacterRef& who);

// The main context runs an event (map events then neither start nor move by touch).
bool MainInterpreterBusy();
