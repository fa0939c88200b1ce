// The scene's map part: building the sprites and renderer, the priority lists that order
// characters and over-character tile rows, and the map draw pass.
#include <algorithm>

#include "game_globals.h"
#include "interpreter/interpreter_hooks.h"
#include "map/game_character.h"
#include "platform/gfx.h"
#include "presentation/graphic_cache.h"
#include "shell/game_scene.h"
#include "shell/graphics_restore.h"

namespace {

int32_t ScreenTileRows() {
  const Game_Globals& g = G();
  return (g.ScreenHeight / std::max(1, g.ScreenScale)) / std::max(1, g.TileSize);
}

// Tile rows on screen with `extra` rows of margin. A map zoomed out shows more of itself:
// the rows then follow from the zoom (100 / z screens of rows, a margin of extra x 100 / z),
// so every character on the screen still gets a row of the priority lists.
int32_t VisibleTileRows(int32_t extra) {
  const Game_Globals& g = G();
  const int32_t s = ScreenTileRows() + extra;
  const int32_t z = g.GameMap.zoomPercent;
  if (z >= 100 || z <= 0) return s;
  const int32_t height = g.ScreenHeight / std::max(1, g.ScreenScale);
  return std::max(s, (height * 100 / z) / std::max(1, g.TileSize) + extra * 100 / z);
}

// Rows of the priority lists above the view's top edge (a multiple of `k`, the rows of one
// tile): a map zoomed out around a centre below that edge shows characters whose sorting
// line lies above the unzoomed screen, and they need rows too.
int32_t RowsAboveView(int32_t k) {
  const Game_Globals& g = G();
  const int32_t z = g.GameMap.zoomPercent;
  if (z >= 100 || z <= 0) return 0;
  const int64_t above = int64_t{g.GameMap.zoomCenterY} * (100 - z) / z;  // pixels
  if (above <= 0) return 0;
  const int64_t tiles = above / std::max(1, g.TileSize) + 2;
  return static_cast<int32_t>(std::min<int64_t>(tiles, 1000) * k);
}

}  // namespace

int32_t RowUnitForTileSize(int32_t tileSize) {
  switch (tileSize) {
    case 16:
      return 2;
    case 32:
      return 4;
    case 40:
      return 5;
    case 48:
      return 8;
    default:
      return std::max(1, tileSize / 8);
  }
}

std::function<Game_Character*(int)>& Game_Scene::PartyCharacters() {
  static std::function<Game_Character*(int)> party;
  return party;
}

Game_Scene::Game_Scene() : rowUnit(RowUnitForTileSize(G().TileSize)) {
  BuildSprites();
  // A run abandoned from outside lets go of the windows it waits on.
  InterpreterHooks().closeWindows = [this] {
    messageWindow.Close();
    choiceWindow.Close();
  };
  Game_Globals& g = G();
  g.ActiveMessageWindow = &messageWindow;
  g.ActiveChoiceWindow = &choiceWindow;
  Gfx_SetRestoreCallback(RestoreGraphicsCallback);
}

Game_Scene::~Game_Scene() {
  InterpreterHooks().closeWindows = nullptr;
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  if (screen.panoramaLayer == &panorama) screen.panoramaLayer = nullptr;
  if (screen.fogLayer == &fog) screen.fogLayer = nullptr;
  if (g.ActiveMessageWindow == &messageWindow) g.ActiveMessageWindow = nullptr;
  if (g.ActiveChoiceWindow == &choiceWindow) {
    g.ActiveChoiceWindow = nullptr;
    Gfx_SetRestoreCallback(nullptr);
  }
}

void Game_Scene::BuildSprites() {
  const auto& party = PartyCharacters();
  // By default the global player and its followers (a fixed list of five).
  const auto member = [&party](int index) -> Game_Character* {
    if (party) return party(index);
    Game_Player& player = G().GamePlayer;
    if (index == 0) return &player;
    const size_t f = static_cast<size_t>(index - 1);
    return f < player.followers.size() ? &player.followers[f] : nullptr;
  };
  // A fresh sprite holds no overlays yet: every character's overlays load again.
  const auto fresh = [](Game_Character* ch) {
    if (ch != nullptr) ch->overlaysChanged = 1;
    return ch;
  };
  playerSprite = Game_CharacterSprite(fresh(member(0)));
  followerSprites.clear();
  followerSprites.reserve(kFollowerSpriteCount);
  for (int k = 1; k <= kFollowerSpriteCount; ++k) followerSprites.emplace_back(fresh(member(k)));

  // Reserved first, so no sprite moves once built; the links are bound again at the end
  // because construction drew (and linked) each sprite before it reached its place.
  const size_t eventCount = G().GameMap.events.size();
  eventSprites.clear();
  eventSprites.reserve(eventCount);
  for (size_t i = 0; i < eventCount; ++i) {
    fresh(&G().GameMap.events[i]);
    eventSprites.push_back(Game_CharacterSprite::ForEvent(i));
  }
  const auto relink = [](Game_CharacterSprite& sprite) {
    if (Game_Character* ch = sprite.Character()) ch->sprite = &sprite;
  };
  relink(playerSprite);
  for (auto& sprite : followerSprites) relink(sprite);
  for (auto& sprite : eventSprites) relink(sprite);

  mapRenderer = Game_MapRenderer();
  // Fresh layers take their images up again at the next draw. The fog's divisor is reset,
  // so a fog given by text (-2) loses its divisor at every transfer and load while a
  // database fog reads it again from its entry; games rely on that.
  panorama = Game_ParallaxLayer();
  fog = Game_ParallaxLayer();
  Game_Globals& g = G();
  g.GameSystem.fogParallax = 0;
  g.GameScreen.panoramaLayer = &panorama;
  g.GameScreen.fogLayer = &fog;
  builtGeneration = g.GraphicCache.generation;
}

void Game_Scene::BuildRowLists() {
  const Game_Globals& g = G();
  const int32_t t = std::max(1, g.TileSize);
  const int32_t u = std::max(1, rowUnit);
  const int32_t k = std::max(1, t / u);
  const int32_t s = ScreenTileRows();
  const int32_t h = g.GameMap.GetHeight();
  listCursor = {0, 0, 0};
  rowOffset = RowsAboveView(k);
  int32_t r = k * (std::max(h, 0) + 1);
  if (h <= s) r += 2 * k;
  const int32_t v = VisibleTileRows(2);
  visibleRows = v + 1;
  rowCount = r + rowOffset + 1;
  for (auto& list : priorityLists) {
    if (list.size() < static_cast<size_t>(rowCount)) list.resize(static_cast<size_t>(rowCount));
    for (auto& row : list) row.clear();
  }

  const auto enter = [&](int list, int32_t sortY, int32_t height, int32_t code, bool bounded) {
    const int32_t before = (sortY / u) % r;
    const int32_t row = before + rowOffset;
    if (row < 0) return;
    if (bounded && before > (height / t + v) * k) return;
    priorityLists[static_cast<size_t>(list)][static_cast<size_t>(row)].push_back(code);
  };
  const auto& events = g.GameMap.events;
  const auto eventHeight = [this](size_t i) {
    return i < eventSprites.size() ? eventSprites[i].height : 0;
  };
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < events.size(); ++i) {
      const Game_Event& e = events[i];
      const int list = e.alwaysOnTop ? 2 : e.through ? 0 : 1;
      if (list != pass) continue;
      enter(list, e.GetSortY(), eventHeight(i), static_cast<int32_t>(i), true);
    }
  }

  const Game_Character* player = playerSprite.Character();
  if (player == nullptr) return;
  const int list = player->through ? 0 : player->alwaysOnTop ? 2 : 1;
  for (int f = kFollowerSpriteCount - 1; f >= 0; --f) {
    const Game_CharacterSprite& sprite = followerSprites[static_cast<size_t>(f)];
    const Game_Character* follower = sprite.Character();
    if (follower == nullptr) continue;
    enter(list, std::max(0, follower->GetSortY()), sprite.height, kDrawCodeFirstFollower - f, true);
  }
  enter(list, std::max(0, player->GetSortY()), playerSprite.height, kDrawCodePlayer, false);
}

int32_t Game_Scene::NextDrawCode(int32_t startRow) {
  const Game_Globals& g = G();
  const int32_t t = std::max(1, g.TileSize);
  const int32_t u = std::max(1, rowUnit);
  const int32_t k = std::max(1, t / u);
  const int32_t limit = VisibleTileRows(30) * t / u + rowOffset;
  const int32_t s = startRow;
  auto& [list, row, pos] = listCursor;
  for (;;) {
    if (list > 2) return kDrawCodeEnd;
    const auto& rows = priorityLists[static_cast<size_t>(list)];
    const int32_t rowsUsed = std::min({static_cast<int32_t>(rows.size()), rowCount, limit});
    if (row >= rowsUsed) {
      ++list;
      row = pos = 0;
      continue;
    }
    const auto& codes = rows[static_cast<size_t>(row)];
    const int32_t size = static_cast<int32_t>(codes.size());
    if (pos < size) return codes[static_cast<size_t>(pos++)];
    // Leaving the row: the middle list hands out the tile row that ends here first
    // (pos one past the end marks it as handed out).
    if (list == 1 && pos == size && row % k == (k - (s / u) % k) % k) {
      pos = size + 1;
      const int32_t d = (s >= 0 && s < u) ? -1 : row < rowOffset ? s / t - 1 : (s - u) / t;
      int32_t tileRow = (row - rowOffset) / k + d;
      const int32_t h = g.GameMap.GetHeight();
      if (g.GameMap.loopVertical && h > 0) {
        while (tileRow < 0) tileRow += h;
      }
      if (tileRow <= -1) tileRow = -2;
      return kDrawCodeTileRowBase - tileRow;
    }
    ++row;
    pos = 0;
  }
}

void Game_Scene::DrawMap() {
  Game_Globals& g = G();
  if (g.GraphicCache.generation != builtGeneration) BuildSprites();
  Game_Map& map = g.GameMap;
  const int32_t t = std::max(1, g.TileSize);
  mapRenderer.originX = map.scrollX / 4;
  mapRenderer.originY = map.scrollY / 4;

  g.GameSystem.ApplyToneBrightness();
  panorama.DrawPanorama();
  // Pictures numbered -100000 and below lie under every tile.
  g.PictureList.DrawLayer(-2);
  g.GameSystem.ApplyToneBrightness();
  Gfx_SetDrawFilter(0);
  g.GameScreen.tileAreaStartX = kTileAreaNotComputed;
  mapRenderer.DrawLayers(0, -1);
  // Pictures numbered -99999 to -1 lie under the characters and the upper tiles.
  Gfx_SetDrawFilter(g.ScreenScaleFilter);
  g.PictureList.DrawLayer(-1);
  Gfx_SetDrawFilter(0);

  g.GameSystem.ApplyToneBrightness();
  BuildRowLists();
  const int32_t heightPx = t * map.GetHeight();
  int32_t startRow = map.scrollY / 4;
  if (heightPx > 0) startRow = ((startRow % heightPx) + heightPx) % heightPx;

  for (;;) {
    const int32_t code = NextDrawCode(startRow);
    if (code == kDrawCodeEnd) break;
    g.GameSystem.ApplyToneBrightness();
    if (code >= 0) {
      if (static_cast<size_t>(code) < eventSprites.size()) eventSprites[code].Draw();
    } else if (code == kDrawCodePlayer) {
      playerSprite.Draw();
    } else if (code <= kDrawCodeFirstFollower && code > kDrawCodeFirstFollower - 5) {
      followerSprites[static_cast<size_t>(kDrawCodeFirstFollower - code)].Draw();
    } else if (code <= kDrawCodeTileRowBase + 2) {
      mapRenderer.DrawLayers(1, kDrawCodeTileRowBase - code);
    }
    if (g.GameScreen.runState == -1) return;
  }
  mapRenderer.DrawLayers(2, -1);
  fog.DrawFog();
  Gfx_SetBlendMode(0, 255);
}
