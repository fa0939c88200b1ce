#include "demo/demo_pictures.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "data/event_page.h"
#include "demo/demo_art.h"
#include "demo/demo_game.h"
#include "demo/demo_house.h"
#include "demo/demo_save_point.h"
#include "writers/event_writer.h"

namespace {

constexpr int32_t kKeep = -1000000;
constexpr int32_t kNoColourChange = 0x646464;
constexpr int32_t kKeepColour = 0x1000000;
constexpr int32_t kOwnSelf0 = 1100000;

// The picture command's option word: operation, source, blend mode, anchor.
constexpr int32_t kShow = 0, kMove = 1, kErase = 2;
constexpr int32_t kSourceText = 2;
constexpr int32_t kRange = 1 << 24;
constexpr int32_t kMapPosition = 1 << 25;
constexpr int32_t Word(int32_t operation, int32_t source, int32_t blend, int32_t anchor) {
  return operation | (source << 4) | (blend << 8) | (anchor << 12);
}

// Show: number, frames, x, y, anchor, opacity, zoom, angle.
Game_EventCommand Show(int32_t number, const std::string& name, int32_t frames, int32_t x,
                       int32_t y, int32_t anchor, int32_t opacity = 255, int32_t extra = 0,
                       int32_t source = 0, uint8_t indent = 0) {
  return EventCommand({150, Word(kShow, source, 0, anchor) | extra, number, frames, 1, 1, 1,
                       opacity, x, y, 100, 0, 0, kNoColourChange, 0, 0},
                      {name}, indent);
}

Game_EventCommand Move(int32_t number, int32_t frames, int32_t x, int32_t y, int32_t zoom,
                       int32_t angle, uint8_t indent) {
  return EventCommand({150, Word(kMove, 0, 15, 0), number, frames, 0, 0, kKeep, kKeep, x, y, zoom,
                       angle, 0, kKeepColour, 0, 0},
                      {}, indent);
}

Game_EventCommand Wait(int32_t frames, uint8_t indent = 0) {
  return EventCommand({180, frames}, {}, indent);
}

// A parallel event without a graphic; with `once` a second page, taken when its self
// variable 0 is 1, ends it.
Game_MapEventData ParallelEvent(int32_t id, const char* name, int32_t y,
                                std::vector<Game_EventCommand> commands, bool once) {
  Game_MapEventData e;
  e.id = id;
  e.name = name;
  e.x = 1;
  e.y = y;
  Game_EventPage& page = e.pages[0];
  page.trigger = 2;
  if (once) commands.push_back(EventCommand({121, kOwnSelf0, 1, 0, kDemoLiteralOperands}));
  commands.push_back(EventCommand({}));
  page.commands = std::move(commands);
  if (once) {
    Game_EventPage done;
    done.conditionOps[0] = 0x21;  // active, equal
    done.conditionIds[0] = kOwnSelf0;
    done.conditionValues[0] = 1;
    e.pages.push_back(done);
  }
  return e;
}

// The card: a framed little scene of the garden, a sun over the lake and two trees.
Demo_Canvas DrawTitleCard() {
  const int w = 360, h = 120;
  Demo_Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    const auto t = static_cast<uint32_t>(y * 120 / h);
    c.Fill(0, y, w, 1, DemoRgb(60 + t / 2, 120 + t / 3, 190 - t / 2));  // evening sky
  }
  c.Disc(270, 70, 22, DemoRgb(250, 200, 90));
  c.Fill(0, 78, w, 42, DemoRgb(48, 104, 150));  // the lake
  for (int x = 8; x < w; x += 24) c.Fill(x, 90 + (x / 24) % 3 * 8, 12, 2, DemoRgb(120, 176, 214));
  for (int tx : {40, 96}) {
    c.Fill(tx - 3, 56, 6, 24, DemoRgb(104, 72, 44));
    c.Disc(tx, 48, 16, DemoRgb(52, 118, 58));
    c.Disc(tx - 4, 44, 9, DemoRgb(86, 160, 80));
  }
  for (int i = 0; i < 3; ++i) {  // a cream frame
    const uint32_t frame = DemoRgb(236, 224, 196);
    c.Fill(i, i, w - 2 * i, 1, frame);
    c.Fill(i, h - 1 - i, w - 2 * i, 1, frame);
    c.Fill(i, i, 1, h - 2 * i, frame);
    c.Fill(w - 1 - i, i, 1, h - 2 * i, frame);
  }
  return c;
}

// The panel behind the message text: dark blue, see-through, with a pale edge.
Demo_Canvas DrawPanel() {
  const int w = 624, h = 176;
  Demo_Canvas c(w, h);
  c.Fill(0, 0, w, h, DemoRgba(16, 24, 56, 196));
  const uint32_t edge = DemoRgb(150, 170, 210);
  c.Fill(2, 2, w - 4, 2, edge);
  c.Fill(2, h - 4, w - 4, 2, edge);
  c.Fill(2, 2, 2, h - 4, edge);
  c.Fill(w - 4, 2, 2, h - 4, edge);
  return c;
}

// A leaf pointing right: an almond of two greens with a vein and a stem.
Demo_Canvas DrawLeaf() {
  const int w = 28, h = 16;
  Demo_Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 3; x < w; ++x) {
      const double u = (x - 3) / static_cast<double>(w - 4);  // 0 at the stem, 1 at the tip
      const double half = 7.5 * std::sin(u * 3.14159265);
      const double dy = y + 0.5 - h / 2.0;
      if (std::abs(dy) < half) c.Set(x, y, dy < 0 ? DemoRgb(98, 168, 58) : DemoRgb(72, 138, 44));
    }
  }
  c.Fill(0, h / 2, 6, 1, DemoRgb(110, 86, 48));
  c.Fill(6, h / 2, w - 9, 1, DemoRgb(58, 112, 36));
  return c;
}

}  // namespace

void AddDemoPictures(Writer_GameFolder& game) {
  std::vector<Game_MapEventData>& events = game.maps[0].map.events;
  const Game_EventCommand showPanel = Show(kDemoPanelPicture, kDemoPanelImage, 10, 8, 294, 0);
  const Game_EventCommand erasePanel =
      EventCommand({150, Word(kErase, 0, 0, 0), kDemoPanelPicture, 10});
  // The gardener's talk opens on the panel and closes with it.
  for (Game_MapEventData& e : events) {
    if (e.id != kDemoGardenerEvent) continue;
    auto& commands = e.pages[0].commands;
    commands.insert(commands.begin(), showPanel);
    // Before the end command that closes the list.
    commands.insert(commands.end() - 1, erasePanel);
  }
  // The other words of the game (the stones, the book in the house) lie on the panel from
  // their first message to their last, whole branches included: the panel shows before the
  // top-level command that holds the first message (a branch, or the message itself) and
  // goes after the one that holds the last. The save stone saves before the panel shows, so
  // no save holds it; a load takes the pictures of its save.
  const auto panelAround = [&](Game_MapEventData& e) {
    auto& commands = e.pages[0].commands;
    const auto isMessage = [](const Game_EventCommand& c) {
      return !c.args.empty() && c.args[0] == 101;
    };
    const auto isCaseMarker = [](const Game_EventCommand& c) {
      return !c.args.empty() &&
             (c.args[0] == 401 || c.args[0] == 402 || c.args[0] == 420 || c.args[0] == 421);
    };
    const auto first = std::find_if(commands.begin(), commands.end(), isMessage);
    if (first == commands.end()) return;
    auto start = first;
    while (start != commands.begin() && (start->indent > 0 || isCaseMarker(*start))) --start;
    auto last = std::find_if(commands.rbegin(), commands.rend(), isMessage).base() - 1;
    while (last + 1 != commands.end() && (last->indent > 0 || isCaseMarker(*last))) ++last;
    const auto startAt = start - commands.begin();
    commands.insert(last + 1, erasePanel);
    commands.insert(commands.begin() + startAt, showPanel);
  };
  for (Game_MapEventData& e : events) {
    if (e.id == kDemoSaveStoneEvent || e.id == kDemoLoadStoneEvent) panelAround(e);
  }
  for (Game_MapEventData& e : game.maps[kDemoHouseMap].map.events) {
    if (e.id == kDemoBookEvent) panelAround(e);
  }
  events.push_back(
      ParallelEvent(kDemoTitleEvent, "Title", 2,
                    {Show(kDemoTitlePicture, kDemoTitleImage, kDemoTitleFade, 320, 180, 1),
                     Show(kDemoTitleTextPicture, "\\f[28]" + std::string(kDemoTitle),
                          kDemoTitleFade, 320, 180, 1, 255, 0, kSourceText),
                     Wait(kDemoTitleFade + kDemoTitleHold),
                     EventCommand({150, Word(kErase, 0, 0, 0) | kRange, kDemoTitlePicture,
                                   kDemoTitleFade, 0, 0, kDemoTitleTextPicture}),
                     Wait(kDemoTitleFade)},
                    true));
  // The leaf follows the map: shown at the screen position that lies over the lake in the
  // first view, it then drifts between two points of the lake (map pixels), turning.
  events.push_back(ParallelEvent(
      kDemoLeafEvent, "Leaf", 3,
      {Show(kDemoLeafPicture, kDemoLeafImage, 20, 516, 372, 1, 235, kMapPosition),
       // A move given while the fade-in runs would start from the opacity shown then.
       Wait(20), EventCommand({170}), Move(kDemoLeafPicture, 150, 730, 550, 130, 1800, 1),
       Wait(150, 1), Move(kDemoLeafPicture, 150, 660, 500, 90, 0, 1), Wait(150, 1),
       EventCommand({498})},
      false));
}

Game_EventCommand DemoShowTextPicture(int32_t number, const std::string& text, int32_t x, int32_t y,
                                      uint8_t indent) {
  return Show(number, text, 0, x, y, 0, 255, 0, kSourceText, indent);
}

Game_EventCommand DemoErasePicture(int32_t number, uint8_t indent) {
  return EventCommand({150, Word(kErase, 0, 0, 0), number, 0}, {}, indent);
}

bool WriteDemoPictureImages(std::string_view data, std::string& error) {
  const std::pair<const char*, Demo_Canvas> images[] = {
      {kDemoTitleImage, DrawTitleCard()},
      {kDemoPanelImage, DrawPanel()},
      {kDemoLeafImage, DrawLeaf()},
  };
  return WriteDemoImages(data, images, error);
}
