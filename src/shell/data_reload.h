// Reading the game's data again while it runs: the common events after a reset or a load,
// the links between the databases, and the test-play reload of edited data.
#pragma once

struct Game_Globals;

// The common events read again into a list of their own, so that a damaged file leaves the
// running list whole; on success they are indexed by name again (imports forgotten). An empty
// list first receives one empty common event.
void ReloadCommonEvents(Game_Globals& g);

// Links each of the three databases to all three (cross-database lookups); after every load
// of a database.
void LinkDatabases(Game_Globals& g);

// The test-play reload (F11 without Shift): the common events, the system and user
// databases with their name maps, the tilesets and the current map are read again while the
// game runs on; the variable database is not. The view keeps its position.
void ReloadGameDataForTest();
