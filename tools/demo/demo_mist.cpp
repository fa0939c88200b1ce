#include "demo/demo_mist.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "data/event_page.h"
#include "demo/demo_game.h"
#include "writers/database_writer.h"
#include "writers/event_writer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int32_t kLayerType = 13;  // system-database type of the panorama and fog images
constexpr int32_t kFogNumber = 9000061;
constexpr int32_t kFogBlend = 9000064;
constexpr int32_t kFogOpacity = 9000065;
constexpr int32_t kOwnSelf0 = 1100000;

}  // namespace

Demo_Canvas DrawDemoMist() {
  Demo_Canvas canvas(kWidth, kHeight);
  constexpr double kTau = 2 * std::numbers::pi;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Whole periods across the image, so the layer repeats without a seam.
      const double u = kTau * x / kWidth;
      const double v = kTau * y / kHeight;
      const double wave = std::sin(2 * u + std::sin(v)) + std::sin(3 * v + 2 * std::cos(u)) +
                          0.5 * std::sin(5 * u - 3 * v);
      const double density = std::clamp((wave + 0.6) / 2.4, 0.0, 1.0);
      const uint32_t a = static_cast<uint32_t>(std::lround(density * density * 120));
      canvas.Set(x, y, DemoRgba(226, 236, 250, a));
    }
  }
  return canvas;
}

void AddDemoMist(Writer_GameFolder& game) {
  Game_Database& db = game.systemDatabase;
  // The image, its two speeds and its parallax divisor.
  Game_Database layout;
  AddDatabaseType(layout, "Panoramas", {2000, 1000, 1001, 1002}, 1);
  layout.typeData[0].rows[0].stringCells = {kDemoMistImage};
  layout.typeData[0].rows[0].numberCells = {kDemoMistSpeedX, 0, 1};
  if (db.typeData.size() <= kLayerType) {
    db.typeData.resize(kLayerType + 1);
    db.types.resize(kLayerType + 1);
  }
  db.typeData[kLayerType] = layout.typeData[0];
  db.types[kLayerType] = layout.types[0];

  // At the start: fog entry 0, drawn with alpha at the mist's opacity; then it rests.
  Game_MapEventData mist;
  mist.id = kDemoMistEvent;
  mist.name = "Mist";
  mist.x = 1;
  mist.y = 2;
  Game_EventPage& start = mist.pages[0];
  start.trigger = 1;  // automatic
  start.commands = {
      EventCommand({121, kFogBlend, 0, 0, kDemoLiteralOperands}),
      EventCommand({121, kFogOpacity, kDemoMistOpacity, 0, kDemoLiteralOperands}),
      EventCommand({121, kFogNumber, 0, 0, kDemoLiteralOperands}),
      EventCommand({121, kOwnSelf0, 1, 0, kDemoLiteralOperands}),
      EventCommand({}),
  };
  Game_EventPage done;
  done.conditionOps[0] = 0x21;  // active, equal
  done.conditionIds[0] = kOwnSelf0;
  done.conditionValues[0] = 1;
  mist.pages.push_back(done);
  game.maps[0].map.events.push_back(mist);
}
