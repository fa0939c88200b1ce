/*
 * Builds the writer-made game used by the real-window tests, draws its tile and character images,
 * and supplies the shell and image helpers those tests share. A test takes WindowGame or
 * WindowGameRepeating, may edit the result, and passes it to WriteWindowGame, which writes both
 * PNGs before the game data. RunHeadless runs the player on the headless device for a reference
 * frame. InPrivateXServer and WindowScriptPrologue build a windowed run's command and script, and
 * ReadPng with DifferingPixels compare its screenshots with the reference.
 */
#include "window_game.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "data/game_basic_data.h"
#include "writers/event_writer.h"

namespace fs = std::filesystem;

namespace {

// Side of a tile chip in pixels, and the width of a character-sheet cell, whose height is twice
// this.
constexpr int kTile = 32;
// Index into Game.dat's bytes that WindowGame sets to 1 to turn run-in-background on.
constexpr int kRunInBackgroundByte = 19;

// Alpha is always 0xFF. No channel is masked, so each must be 0..255 or it spills into its
// neighbour.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Chip c: its own colour with a darker diagonal, so a shifted or mirrored tile shows.
uint32_t ChipPixel(int c, int x, int y) {
  // Each channel wraps at 256 so every chip number gives a colour. For c = 5: r = 305 & 0xFF = 49,
  // g = 245, b = 515 & 0xFF = 3.
  const uint32_t r = (40 + 53 * c) & 0xFF, g = (90 + 31 * c) & 0xFF, b = (160 + 71 * c) & 0xFF;
  // Each channel is halved on the x == y diagonal, which shows a shift or a mirror.
  return x == y ? Rgb(r / 2, g / 2, b / 2) : Rgb(r, g, b);
}

// `pixel` is a plain function pointer, so only captureless lambdas fit. Pixels are stored
// row-major with a stride of `w`, and the result is Gfx_WritePng's.
bool WritePng(const fs::path& path, int w, int h, uint32_t (*pixel)(int, int)) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = pixel(x, y);
  }
  fs::create_directories(path.parent_path());
  return Gfx_WritePng(path.string(), p.data(), w, h, w);
}

}  // namespace

bool HaveTool(const std::string& name) {
  // `command -v` exits 0 only when it finds the name. The name is spliced in unquoted.
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Ends with a space so the caller can append the command to run.
std::string InPrivateXServer(const std::string& size) {
  return "sh '" + std::string(PLAYER_SOURCE_DIR) + "/tests/program/private_x_server.sh' " + size +
         " ";
}

Writer_GameFolder WindowGame() {
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[Game_BasicData::kStringTitle] = kWindowGameTitle;
  game.gameDat.bytes[kRunInBackgroundByte] = 1;
  Game_TileSet& tiles = game.tileSets[0];
  tiles.imageNames[0] = "MapChip/shot_tiles.png";
  // 48 words, all zero except index 47 (32 + 15), which is chip 15's.
  tiles.flagWords.assign(32 + 16, 0);
  tiles.flagWords[32 + 15] = 0x10;  // chip 15: over the characters
  Game_MapData& map = game.maps[0].map;
  map.mapInfo.width = 30;
  map.mapInfo.height = 20;
  map.AllocateLayers();
  for (int x = 0; x < 30; ++x) {
    // Layer 0 uses only chips 0..14; for example (4, 2) gives (4 + 6) % 15 = 10. Layer 1 puts chip
    // 15 along row 6, the figure's row, so over-character chips cross the figure.
    for (int y = 0; y < 20; ++y) map.Cell(0, x, y) = (x + 3 * y) % 15;
    map.Cell(1, x, 6) = 15;
  }
  Game_MapEventData figure;
  figure.id = 0;
  figure.name = "Figure";
  figure.x = 6;
  figure.y = 6;
  figure.pages[0].graphicName = "CharaChip/shot_sheet.png";
  figure.pages[0].options[0] = 0xFF;         // no base chip
  figure.pages[0].moveRoute.options[4] = 0;  // no stepping in place
  map.events.push_back(figure);
  return game;
}

// The event has id 1 and comes after WindowGame's figure (id 0). Its page runs `command`, then
// command 180 with 60, then an empty command.
Writer_GameFolder WindowGameRepeating(const std::string& name, const Game_EventCommand& command) {
  Writer_GameFolder data = WindowGame();
  Game_MapEventData event;
  event.id = 1;
  event.name = name;
  event.x = 1;
  event.y = 1;
  event.pages[0].trigger = 2;
  event.pages[0].options[0] = 0xFF;  // no base chip
  event.pages[0].commands = {command, EventCommandOf(180, {60}), Game_EventCommand{}};
  data.maps[0].map.events.push_back(event);
  return data;
}

bool WriteWindowGame(const Writer_GameFolder& game, const fs::path& folder) {
  const fs::path data = folder / "Data";
  // The sheet is 8 x 2 chips (256 x 64). Pixel (70, 40) lies in row 1, column 2, so it is chip 10
  // at local (6, 8).
  if (!WritePng(data / "MapChip/shot_tiles.png", 8 * kTile, 2 * kTile, [](int x, int y) {
        return ChipPixel(y / kTile * 8 + x / kTile, x % kTile, y % kTile);
      })) {
    return false;
  }
  // A 6 x 4 sheet of 32 x 64 cells: an opaque figure on a transparent ground.
  if (!WritePng(data / "CharaChip/shot_sheet.png", 6 * kTile, 4 * 2 * kTile, [](int x, int y) {
        const int cx = x % kTile, cy = y % (2 * kTile);
        const bool body = cx >= 8 && cx < 24 && cy >= 16;
        return body ? Rgb(250, 240, 40 + 30 * (x / kTile)) : 0u;
      })) {
    return false;
  }
  // Reached only when both images were written; a failed image returns false before any game data
  // is written.
  return game.Write(folder.string());
}

bool ReadPng(const fs::path& path, Gfx_Image& image) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives no bytes, and that returns false without decoding.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  return !bytes.empty() && Gfx_DecodeImage(bytes.data(), bytes.size(), image, error);
}

int RunHeadless(const std::string& player, const fs::path& game, const fs::path& reference,
                const std::string& words) {
  // The log goes to headless.log beside the game folder, not inside it. `words` is appended
  // unquoted, so several words reach the player as separate arguments.
  const std::string command = "cd '" + game.string() +
                              "' && ASAN_OPTIONS=detect_leaks=0 PLAYER_DEVICE=headless "
                              "PLAYER_HEADLESS_PASSES=120 PLAYER_HEADLESS_SHOT='" +
                              reference.string() + "' '" + player + "' " + words + " >'" +
                              (game.parent_path() / "headless.log").string() + "' 2>&1";
  return std::system(command.c_str());
}

// The script exits 2 when $1 cannot be entered and 3 when no window shows. wait_for's 900 tries at
// 0.2 s allow about three minutes. `audio` is spliced in as environment assignments before the
// player's command.
std::string WindowScriptPrologue(const std::string& audio) {
  // Nothing here assumes how fast a loaded machine draws: every step waits for what it needs
  // to see (the window, a size, a file, two equal shots), with generous limits that only end
  // a run that is truly stuck.
  // A waiting `import` grabs the X server and starves the starting player, so the window is
  // awaited with xwininfo, by the program's window class (its title follows the game's
  // state). The window is looked up again at every use: the first one mapped can be
  // replaced by another while the renderer starts, and a slow machine sees the first.
  return "cd \"$1\" || exit 2\n"
         "note() { echo \"$(date +%T) $*\" >>../progress.log; }\n"
         "wait_for() {\n"
         "  n=0\n"
         "  while :; do\n"
         "    \"$@\"; got=$?\n"
         "    [ $got -eq 0 ] && break\n"
         "    [ $got -eq 100 ] && { note \"gave up waiting for: $* (it cannot come)\"; return 1; }\n"
         "    n=$((n + 1)); [ $n -ge 900 ] && { note \"gave up waiting for: $*\"; return 1; }\n"
         "    sleep 0.2\n"
         "  done\n"
         "  note \"$*\"\n"
         "}\n"
         "unset PLAYER_DEVICE\n"
         "SDL_VIDEODRIVER=x11 " +
         audio +
         " ASAN_OPTIONS=detect_leaks=0 "
         "\"$2\" $PLAYER_WORDS >../window.log 2>&1 &\n"
         "pid=$!\n"
         "find_window() {\n"
         "  found=$(xwininfo -root -tree 2>/dev/null | grep -F '(\"player\" \"player\")' |\n"
         "          awk '{print $1}' | head -n 1)\n"
         "  [ -n \"$found\" ] && win=$found\n"
         "}\n"
         "window_shown() {\n"
         "  find_window && return 0\n"
         "  kill -0 $pid 2>/dev/null && return 1\n"
         "  wait $pid; note \"the player ended (status $?) before its window showed; it said:\"\n"
         "  tail -n 20 ../window.log >>../progress.log\n"
         "  return 100\n"
         "}\n"
         "wait_for window_shown || { kill $pid 2>/dev/null; exit 3; }\n"
         "finish() { kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit ${1:-0}; }\n"
         "width_is() {\n"
         "  find_window && xwininfo -id \"$win\" 2>/dev/null | grep -q \"Width: $1\\$\"\n"
         "}\n"
         "title_has() {\n"
         "  find_window && xprop -id \"$win\" _NET_WM_NAME 2>/dev/null | grep -qF \"$1\"\n"
         "}\n"
         "shoot() {\n"
         "  previous=''; n=0\n"
         "  while [ $n -lt 60 ]; do\n"
         "    sleep 1; n=$((n + 1)); next=\"$1.$n.png\"; find_window\n"
         "    timeout 10 import -window \"$win\" \"$next\" || continue\n"
         "    if [ -n \"$previous\" ] && [ \"$(identify -format %k \"$next\")\" -ge 16 ] &&\n"
         "       compare -metric AE \"$previous\" \"$next\" null: 2>/dev/null; then\n"
         "      cp \"$next\" \"$1\"; note \"shot $1\"; return 0\n"
         "    fi\n"
         "    previous=$next\n"
         "  done\n"
         "  note \"no steady shot for $1\"; return 1\n"
         "}\n"
         "press() {\n"
         "  key=$1; shift; find_window\n"
         "  timeout 10 xdotool windowfocus --sync \"$win\" 2>/dev/null || xdotool windowfocus "
         "\"$win\"\n"
         "  note \"holding $key\"; xdotool keydown \"$key\"\n"
         "  wait_for \"$@\"; held=$?\n"
         "  xdotool keyup \"$key\"\n"
         "  return $held\n"
         "}\n";
}

size_t DifferingPixels(const Gfx_Image& actual, const Gfx_Image& expected) {
  if (actual.width != expected.width || actual.height != expected.height) {
    // The sum of both sizes is larger than either image's pixel count, so a size mismatch fails
    // any tolerance smaller than that, such as size / 1000.
    return actual.argb.size() + expected.argb.size();
  }
  const auto near = [](uint32_t a, uint32_t b) {
    // Only the low 24 bits (blue, green, red) are compared, so alpha is ignored. A difference of
    // exactly 8 still counts as near, and 9 does not.
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (std::abs(d) > 8) return false;
    }
    return true;
  };
  size_t differing = 0;
  for (size_t i = 0; i < actual.argb.size(); ++i) {
    if (!near(actual.argb[i], expected.argb[i])) ++differing;
  }
  return differing;
}
