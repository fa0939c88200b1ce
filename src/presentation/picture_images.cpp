#include "presentation/picture_images.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/file_utils.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/message_format.h"
#include "platform/file.h"
#include "platform/gfx.h"
#include "platform/gfx_image_io.h"
#include "platform/movie.h"
#include "platform/sys.h"
#include "presentation/game_picture_list.h"

namespace {

constexpr std::string_view kScreenshot = "<SCREENSHOT>";
constexpr std::string_view kMapScreenshot = "<MAP_SCREENSHOT>";

bool IsCaptureKeyword(std::string_view name) {
  return name == kScreenshot || name == kMapScreenshot;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// 10000 - trunc((100 - v)^3 / 100): 100 % gives 10000, 0 % gives 0. Volumes come from
// master volumes and effect parameters of any size, so the cube is taken in 64 bits and
// the result kept within the platform's range.
int32_t MovieVolumeFromPercent(int64_t v) {
  const int64_t d = 100 - v;
  return static_cast<int32_t>(std::clamp<int64_t>(10000 - d * d * d / 100, 0, 10000));
}

void ReportLoadError(const std::string& detail) {
  ReportErrorBox(true, LookupMessageUtf8("【ピクチャ表示】ファイル読み込みエラー"), detail,
                 FormatEventLocation());
}

// Loads the file behind `path` as a graphic (reported and -1 when that fails).
int32_t LoadGraphicFile(const std::string& name, const std::string& path) {
  // An empty name names no file (and the data folder itself is none).
  const int32_t file = name.empty() ? 0 : File_OpenRead(path, 0);
  if (file <= 0) {
    if (!name.empty() && name != "<<ERROR>>") {
      ReportLoadError(FormatMessage("%s が見つかりません", path.c_str()));
    }
    return -1;
  }
  const bool movie = IsMovieFileName(path);
  int32_t graph = -1;
  if (G().TestPlayMode && !movie) {
    std::vector<uint8_t> bytes;
    if (File_ReadWholeOpen(file, kGfxMaxImageFileBytes, bytes) == File_ReadResult::Read) {
      graph = Gfx_CreateFromImageMem(bytes.data(), bytes.size(), nullptr, 0, 1, 0);
    }
  } else {
    graph = Gfx_Load(path, 0);
  }
  File_Close(file);
  if (graph == -1) {
    if (movie) {
      // Without FFmpeg's libraries every movie fails: only the first is reported.
      if (Movie_ShouldReportFailure()) {
        ReportErrorBox(true, LookupMessageUtf8("■LoadGraphic error:動画ファイルは読み込めません"),
                       path, FormatEventLocation());
      }
    } else {
      ReportLoadError(FormatMessage(
          "%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。",
          path.c_str()));
    }
  }
  return graph;
}

// Row by row, top row first.
std::vector<int32_t> MakeCells(int32_t whole, int32_t dx, int32_t dy, int32_t cw, int32_t ch) {
  std::vector<int32_t> cells;
  cells.reserve(static_cast<size_t>(dx) * static_cast<size_t>(dy));
  for (int32_t r = 0; r < dy; ++r) {
    for (int32_t c = 0; c < dx; ++c)
      cells.push_back(Gfx_CreateSubGraph(c * cw, r * ch, cw, ch, whole));
  }
  return cells;
}

// Divisions that do not fit the image are reported and become 1 x 1.
void FitDivisions(int32_t& dx, int32_t& dy, int32_t width, int32_t height) {
  if (dx <= width && dy <= height) return;
  ReportErrorBox(
      true,
      FormatMessage("分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d", dx,
                    dy, width, height),
      FormatEventLocation(), "");
  dx = dy = 1;
}

// Divisions read from a save skipped the show's checks: below 1 they become 1, and 10000
// cells or more are reported as a show reports them and become 1 x 1.
void RepairDivisions(const Game_Picture& picture, int32_t& dx, int32_t& dy) {
  dx = std::max(dx, 1);
  dy = std::max(dy, 1);
  if (int64_t{dx} * dy < kMaxPictureCells) return;
  ReportErrorBox(
      true,
      FormatMessage("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d", picture.number,
                    dx, dy),
      LookupMessageUtf8("このピクチャは表示されません。分割数は1万個以内にしてください！"),
      FormatEventLocation());
  dx = dy = 1;
}

// A new movie entry starts from its beginning at the music master volume.
void StartMovie(Game_Picture& picture, int32_t graph, const std::string& path) {
  picture.isMovie = IsMovieFileName(path) ? 1 : 0;
  if (Movie_Play(graph, 1, 0) == -1) {
    picture.movieLoops = 0;
    return;
  }
  Movie_Seek(graph, 0);
  Movie_Play(graph, 1, 0);
  Movie_SetVolume(MovieVolumeFromPercent(G().GameSystem.bgmMasterVolume), graph);
  picture.movieLoops =
      (path.find("_loop.") != std::string::npos || path.find("_LOOP.") != std::string::npos) ? 1
                                                                                             : 0;
  picture.moviePosition = 0;
  picture.moviePlaying = 1;
  picture.movieVolume = 100;
  picture.movieSpeed = 100;
}

void GiveEntry(Game_Picture& picture, const Game_PictureImageTables& t, size_t k, int32_t dx,
               int32_t dy) {
  picture.handle = t.handles[k];
  picture.previousCellHandles = picture.cellHandles;
  picture.cellHandles = t.cells[k];
  picture.previousCellWidth = picture.cellWidth;
  picture.previousCellHeight = picture.cellHeight;
  picture.imageWidth = t.widths[k];
  picture.imageHeight = t.heights[k];
  picture.cellWidth = t.cellWidths[k];
  picture.cellHeight = t.cellHeights[k];
  picture.isMovie = (t.kinds[k] & kPictureImageMovie) != 0 ? 1 : 0;
  picture.movieLoops = (t.kinds[k] & kPictureImageLoops) != 0 ? 1 : 0;
  picture.shapeKind = -1;
  picture.shapeFilled = 1;
  picture.divisionsX = dx;
  picture.divisionsY = dy;
}

}  // namespace

size_t Game_PictureImageTables::KeyHash::operator()(const Key& k) const {
  const size_t h = std::hash<std::string>()(k.name);
  return h ^ (std::hash<int64_t>()((int64_t{k.dx} << 32) ^ static_cast<uint32_t>(k.dy)) +
              0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

int32_t Game_PictureImageTables::Find(const std::string& name, int32_t dx, int32_t dy) {
  if (keysStale_) {
    byKey_.clear();
    for (size_t k = 0; k < names.size(); ++k) {
      // The first of equal keys wins, as a scan from the first entry finds it.
      byKey_.try_emplace(Key{names[k], divX[k], divY[k]}, static_cast<int32_t>(k));
    }
    keysStale_ = false;
  }
  const auto it = byKey_.find(Key{name, dx, dy});
  return it == byKey_.end() ? -1 : it->second;
}

int32_t Game_PictureImageTables::Append(const std::string& name, int32_t handle, int32_t dx,
                                        int32_t dy, int32_t kind, int32_t width, int32_t height) {
  const auto k = static_cast<int32_t>(names.size());
  names.push_back(name);
  handles.push_back(handle);
  divX.push_back(dx);
  divY.push_back(dy);
  cells.emplace_back();
  cellWidths.push_back(0);
  cellHeights.push_back(0);
  widths.push_back(width);
  heights.push_back(height);
  kinds.push_back(kind);
  if (!keysStale_) byKey_.try_emplace(Key{name, dx, dy}, k);
  return k;
}

void Game_PictureImageTables::DeleteEntryGraphics(size_t k) {
  for (int32_t cell : cells[k]) Sys_DeleteHandle(cell);
  // A capture's graphic is the system state's: it deletes it when it takes the capture
  // again. Deleted here, the capture would stay a dead handle that is never taken again,
  // and the next show of the keyword would find nothing to draw.
  if (!IsCaptureKeyword(names[k])) Sys_DeleteHandle(handles[k]);
}

void Game_PictureImageTables::RemoveIf(const std::function<bool(const std::string&)>& doomed) {
  size_t kept = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    if (doomed(names[k])) {
      DeleteEntryGraphics(k);
      continue;
    }
    if (kept != k) {
      names[kept] = std::move(names[k]);
      handles[kept] = handles[k];
      divX[kept] = divX[k];
      divY[kept] = divY[k];
      cells[kept] = std::move(cells[k]);
      cellWidths[kept] = cellWidths[k];
      cellHeights[kept] = cellHeights[k];
      widths[kept] = widths[k];
      heights[kept] = heights[k];
      kinds[kept] = kinds[k];
    }
    ++kept;
  }
  if (kept == names.size()) return;
  const auto cut = [kept](auto& v) { v.resize(kept); };
  cut(names), cut(handles), cut(divX), cut(divY), cut(cells), cut(cellWidths), cut(cellHeights);
  cut(widths), cut(heights), cut(kinds);
  keysStale_ = true;
}

void Game_PictureImageTables::Clear() {
  for (size_t k = 0; k < names.size(); ++k) DeleteEntryGraphics(k);
  names.clear(), handles.clear(), divX.clear(), divY.clear(), cells.clear();
  cellWidths.clear(), cellHeights.clear(), widths.clear(), heights.clear(), kinds.clear();
  byKey_.clear();
  keysStale_ = false;
}

bool LoadPictureImage(Game_Picture& picture, int32_t divX, int32_t divY, const std::string& name) {
  Game_Globals& g = G();
  Game_PictureImageTables& t = g.PictureImages;
  RepairDivisions(picture, divX, divY);
  const std::string path = g.DataPath + name;
  int32_t k = t.Find(name, divX, divY);
  if (k < 0) {
    int32_t graph = -1;
    bool capture = false;
    if (!name.empty() && name.front() == '<') {
      if (name == kScreenshot) {
        graph = g.GameSystem.captureGraphic2;
      } else if (name == kMapScreenshot) {
        graph = g.GameSystem.captureGraphic1;
      } else {
        return false;  // no other keyword names an image
      }
      capture = true;
    } else {
      graph = LoadGraphicFile(name, path);
      if (graph == -1) return false;
    }
    StartMovie(picture, graph, path);
    int w = 0;
    int h = 0;
    Gfx_GetSize(graph, &w, &h);
    const int32_t kind = (picture.isMovie ? kPictureImageMovie : 0) |
                         (picture.movieLoops == 1 ? kPictureImageLoops : 0);
    k = t.Append(name, graph, divX, divY, kind, w, h);
    const auto e = static_cast<size_t>(k);
    // A capture not taken yet (before the first drawn frame) is an empty image without
    // cells; the picture shows it once the capture exists and the name is reloaded.
    if (!(capture && graph == -1)) {
      int32_t dx = divX;
      int32_t dy = divY;
      FitDivisions(dx, dy, w, h);
      t.cellWidths[e] = w / dx;
      t.cellHeights[e] = h / dy;
      t.cells[e] = MakeCells(graph, dx, dy, t.cellWidths[e], t.cellHeights[e]);
      if (dx != divX || dy != divY) {
        GiveEntry(picture, t, e, dx, dy);
        return true;
      }
    }
  }
  // A found entry gives the divisions asked for, whatever its cells are.
  GiveEntry(picture, t, static_cast<size_t>(k), divX, divY);
  return true;
}

bool LoadOwnPictureImage(Game_Picture& picture, int32_t divX, int32_t divY,
                         const std::string& name) {
  RepairDivisions(picture, divX, divY);
  const std::string path = G().DataPath + name;
  const int32_t graph = LoadGraphicFile(name, path);
  if (graph == -1) return false;
  int w = 0;
  int h = 0;
  Gfx_GetSize(graph, &w, &h);
  FitDivisions(divX, divY, w, h);
  picture.handle = graph;
  picture.previousCellHandles = picture.cellHandles;
  picture.previousCellWidth = picture.cellWidth;
  picture.previousCellHeight = picture.cellHeight;
  picture.imageWidth = w;
  picture.imageHeight = h;
  picture.cellWidth = w / divX;
  picture.cellHeight = h / divY;
  picture.cellHandles = MakeCells(graph, divX, divY, picture.cellWidth, picture.cellHeight);
  picture.isMovie = IsMovieFileName(path) ? 1 : 0;
  picture.shapeKind = -1;
  picture.shapeFilled = 1;
  picture.divisionsX = divX;
  picture.divisionsY = divY;
  return true;
}

void ReloadImageByName(const std::string& name) {
  Game_Globals& g = G();
  Game_PictureImageTables& t = g.PictureImages;
  const std::string upper = Upper(name);
  t.RemoveIf([&upper](const std::string& entry) { return Upper(entry) == upper; });
  // By position: a load can open the error box, and the list may change under it.
  for (size_t i = 0; i < g.PictureList.pictures.size(); ++i) {
    Game_Picture& p = g.PictureList.pictures[i];
    if (Upper(p.imageName) != upper) continue;
    const bool hadWorkScreen = p.workScreen != -1;
    if (hadWorkScreen) {
      for (int32_t cell : p.cellHandles) Sys_DeleteHandle(cell);
      Sys_DeleteHandle(p.workScreen);
    }
    if (!GivePictureImageAgain(i, true, hadWorkScreen)) return;
  }
}

bool GivePictureImageAgain(size_t i, bool load, bool replayFilters) {
  Game_PictureList& list = G().PictureList;
  Game_Picture* p = &list.pictures[i];
  if (load) {
    const std::string imageName = p->imageName;
    // Window skins and shapes load their image in 3 x 3 cells and keep their box size.
    const bool box = p->isSkinOrShape;
    const int32_t dx = p->divisionsX;
    const int32_t dy = p->divisionsY;
    LoadPictureImage(*p, box ? 3 : dx, box ? 3 : dy, imageName);
    if (i >= list.pictures.size()) return false;
    p = &list.pictures[i];
    if (box) {
      p->divisionsX = dx;
      p->divisionsY = dy;
    }
  }
  if (replayFilters) {
    p->workScreen = -1;
    const auto filters = p->colorFilters;
    for (const auto& entry : filters) p->ApplyColorFilter(entry);
  }
  return true;
}

void ReleasePictureImageName(const std::string& name, int32_t number) {
  Game_PictureImageTables& t = G().PictureImages;
  t.releasedNames[name] = 1;
  t.lastUser[name] = number;
}

void PurgeUnusedPictureImages() {
  Game_Globals& g = G();
  Game_PictureImageTables& t = g.PictureImages;
  if (t.releasedNames.empty()) {
    t.lastUser.clear();
    return;
  }
  // One walk of the list: the pictures that show each released name.
  std::unordered_map<std::string_view, std::vector<const Game_Picture*>> users;
  for (const Game_Picture& p : g.PictureList.pictures) {
    if (t.releasedNames.contains(p.imageName)) users[p.imageName].push_back(&p);
  }
  std::unordered_set<std::string_view> unusedNames;
  for (const auto& [name, unused] : t.releasedNames) {
    const auto giver = t.lastUser.find(name);
    const auto found = users.find(name);
    bool used = false;
    if (found != users.end()) {
      for (const Game_Picture* p : found->second) {
        if (giver != t.lastUser.end() && p->number == giver->second && p->erased) continue;
        used = true;
        break;
      }
    }
    if (!used) unusedNames.insert(name);
  }
  // Every division variant of an unused name goes, in one pass over the tables.
  if (!unusedNames.empty()) {
    t.RemoveIf([&](const std::string& name) { return unusedNames.contains(name); });
  }
  t.releasedNames.clear();
  t.lastUser.clear();
}
