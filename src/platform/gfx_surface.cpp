/*
 * Keeps graphic handles in a map in the shared State. Each Graph is a rectangle (x, y, w, h) over
 * shared Pixels, so sub-graphics share storage with their source. Find resolves a handle through a
 * one-entry cache, with kGfxBackScreen as a special case. Target is the current draw graph and
 * falls back to the back screen. Pixel access goes through View, which clips to the buffer. Soft
 * images live in a separate map under the same handle kind. Forget clears the cache and the target
 * when a handle leaves.
 */
#include "platform/gfx_surface.h"

#include <algorithm>
#include <string>

#include "platform/device.h"
#include "platform/gfx_internal.h"
#include "platform/handles.h"
#include "platform/log.h"
#include "platform/mask_internal.h"
#include "platform/movie_internal.h"

namespace gfx {

State& S() {
  static State* state = new State();  // outlives static destructors that still delete
  return *state;
}

void ReportError(std::string_view text) {
  Log_Error("graphics: " + std::string(text) + "\n");
}

// Materialize runs before data is read, then the rectangle is clipped to the buffer: x -5, w 20 on
// width 10 gives columns 0..10. An empty overlap yields w 0, and every caller's loops then do
// nothing. The stride is the whole buffer width.
Span2D Graph::View() const {
  Span2D v;
  if (!pixels) return v;
  pixels->Materialize();
  int x0 = std::clamp(x, 0, pixels->width), y0 = std::clamp(y, 0, pixels->height);
  int x1 = std::clamp(x + w, 0, pixels->width), y1 = std::clamp(y + h, 0, pixels->height);
  if (x1 <= x0 || y1 <= y0) return v;
  v.stride = pixels->width;
  v.base = pixels->data.data() + static_cast<size_t>(y0) * pixels->width + x0;
  v.w = x1 - x0;
  v.h = y1 - y0;
  return v;
}

// Two cached pixman images wrap the buffer's memory directly: slot 1 opaque (x8r8g8b8), slot 0
// with alpha. Both are dropped when the pixels' generation moves on. The byte stride is pixels
// times 4. An empty view gives null.
pixman_image_t* Graph::Image(bool opaque) {
  if (!pixels) return nullptr;
  if (imageGeneration != pixels->generation) {
    image[0].reset();
    image[1].reset();
    imageGeneration = pixels->generation;
  }
  PixmanImage& slot = image[opaque ? 1 : 0];
  if (!slot) {
    Span2D v = View();
    if (v.w == 0) return nullptr;
    slot.reset(pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, v.w, v.h,
                                        v.base, v.stride * 4));
  }
  return slot.get();
}

std::shared_ptr<Pixels> NewPixels(int w, int h, uint32_t fill) {
  auto p = std::make_shared<Pixels>();
  p->width = w;
  p->height = h;
  p->data.assign(static_cast<size_t>(w) * h, fill);
  return p;
}

// The back screen resolves only after Gfx_SetGraphMode. A hit refreshes lastHandle/lastGraph;
// Forget and Gfx_DeleteAllGraphs reset them when entries go. A graph backed by a movie is
// refreshed on every lookup.
Graph* Find(int32_t handle) {
  State& s = S();
  if (handle == kGfxBackScreen) return s.back.pixels ? &s.back : nullptr;
  Graph* g = nullptr;
  if (handle == s.lastHandle && s.lastGraph) {
    g = s.lastGraph;
  } else {
    auto it = s.graphs.find(handle);
    if (it == s.graphs.end()) return nullptr;
    s.lastHandle = handle;
    s.lastGraph = g = &it->second;
  }
  if (g->pixels && g->pixels->movie != nullptr) MovieInternal_Refresh(*g->pixels);
  return g;
}

// A target handle that no longer resolves is reset to the back screen here.
Graph& Target() {
  State& s = S();
  Graph* g = Find(s.target);
  if (g) return *g;
  s.target = kGfxBackScreen;
  return s.back;  // may be empty before Gfx_SetGraphMode: every draw then clips to nothing
}

namespace {

// Sys_DeleteHandle reaches graphics and soft images through the handle table.
void RegisterDeleter() {
  // The static initialiser runs once, so the first Add or Gfx_MakeSoftImage installs the deleter.
  // When Gfx_DeleteGraph finds neither map entry, the deleter releases the handle itself.
  static const bool registered = [] {
    Handle_SetDeleter(HandleKind::Graph, [](int32_t handle) {
      if (Gfx_DeleteGraph(handle) != 0) Handle_Release(handle);
    });
    return true;
  }();
  (void)registered;
}

}  // namespace

// If no handle can be allocated, -1 is returned and the graph is dropped.
int32_t Add(Graph g) {
  RegisterDeleter();
  int32_t handle = Handle_Allocate(HandleKind::Graph);
  if (handle < 0) return -1;
  S().graphs.emplace(handle, std::move(g));
  return handle;
}

namespace {

bool SizeOk(int w, int h) {
  return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// No storage is allocated here: pending and pendingFill record the clear colour, transparent black
// with alpha or opaque black without.
int32_t MakeDrawable(int w, int h, bool alpha) {
  if (!SizeOk(w, h)) return -1;
  Graph g;
  g.pixels = std::make_shared<Pixels>();
  g.pixels->width = w;
  g.pixels->height = h;
  g.pixels->pending = true;
  g.pixels->pendingFill = alpha ? 0u : 0xFF000000u;
  g.pixels->alpha = alpha;
  g.pixels->drawable = true;
  g.w = w;
  g.h = h;
  g.drawable = true;
  return Add(std::move(g));
}

// The cache is cleared before the handle is released, so Find cannot return a pointer to an erased
// entry.
void Forget(int32_t handle) {
  State& s = S();
  if (s.lastHandle == handle) {
    s.lastHandle = 0;
    s.lastGraph = nullptr;
  }
  if (s.target == handle) s.target = kGfxBackScreen;
  Handle_Release(handle);
}

// Clips (x1, y1)-(x2, y2) of `from` and copies it into `to` at (0, 0).
int CopyRect(const Span2D& from, int x1, int y1, int x2, int y2, const Span2D& to) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  // Clips to the source's right and bottom, then to the destination size. For example, (-3,
  // 0)-(50, 10) from width 40 gives x1 0 and w 40; nothing left gives -1.
  int w = std::min({x2, from.w}) - x1, h = std::min({y2, from.h}) - y1;
  w = std::min(w, to.w);
  h = std::min(h, to.h);
  if (w <= 0 || h <= 0) return -1;
  for (int y = 0; y < h; ++y) std::copy_n(from.Row(y1 + y) + x1, w, to.Row(y));
  return 0;
}

}  // namespace
}  // namespace gfx

using namespace gfx;

int Gfx_SetGraphMode(int width, int height, int colourDepth, int refreshRate) {
  if (!SizeOk(width, height)) return -1;
  State& s = S();
  // The old back screen is replaced by a new buffer; sub-graphics taken from it keep the old
  // pixels through their shared pointer. The target, the mask state and the device size are reset
  // to match.
  s.back = Graph{};
  s.back.pixels = NewPixels(width, height, 0xFF000000u);
  s.back.pixels->alpha = false;
  s.back.pixels->drawable = true;
  s.back.w = width;
  s.back.h = height;
  s.back.drawable = true;
  s.target = kGfxBackScreen;
  mask::ResetForScreenMode();
  Device_SetScreenSize(width, height);
  return 0;
}

void Gfx_GetScreenSize(int* width, int* height) {
  const State& s = S();
  if (width) *width = s.back.pixels ? s.back.w : 0;
  if (height) *height = s.back.pixels ? s.back.h : 0;
}

int32_t Gfx_MakeScreen(int width, int height, int alphaFlag) {
  return MakeDrawable(width, height, alphaFlag != 0);
}

int32_t Gfx_MakeGraph(int width, int height, int alphaFlag) {
  return MakeDrawable(width, height, false);
}

int32_t Gfx_CreateSubGraph(int x, int y, int width, int height, int32_t source) {
  Graph* src = Find(source);
  if (!src || width <= 0 || height <= 0) return -1;
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // 64-bit sums keep x + width from overflowing. For example, a source view at x 10 with w 50,
  // given x -5 and width 20, yields g.x 10 and g.w 15. Offsets add to the source's own offset, so
  // views of views stay in buffer coordinates.
  int x1 = std::min<int64_t>(int64_t{x} + width, src->w),
      y1 = std::min<int64_t>(int64_t{y} + height, src->h);
  if (x1 <= x0 || y1 <= y0) return -1;
  Graph g;
  g.pixels = src->pixels;
  g.x = src->x + x0;
  g.y = src->y + y0;
  g.w = x1 - x0;
  g.h = y1 - y0;
  g.drawable = src->drawable;
  g.rule = src->rule;
  return Add(std::move(g));
}

int32_t Gfx_CreateFromPixels(const uint32_t* argb, int width, int height, int pitchPixels) {
  // The pitch is in pixels and may exceed the width, for padded source rows.
  if (!argb || !SizeOk(width, height) || pitchPixels < width) return -1;
  Graph g;
  g.pixels = std::make_shared<Pixels>();
  g.pixels->width = width;
  g.pixels->height = height;
  // Row by row into reserved storage: the copy is the only write (a screen capture at the
  // first frame is one).
  std::vector<uint32_t>& data = g.pixels->data;
  data.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = argb + static_cast<size_t>(y) * pitchPixels;
    data.insert(data.end(), row, row + width);
  }
  g.w = width;
  g.h = height;
  return Add(std::move(g));
}

int Gfx_GetSize(int32_t handle, int* width, int* height) {
  const Graph* g = Find(handle);
  if (width) *width = g ? g->w : 0;
  if (height) *height = g ? g->h : 0;
  return g ? 0 : -1;
}

int Gfx_DeleteGraph(int32_t handle) {
  State& s = S();
  MovieInternal_Forget(handle);
  // Movie state is dropped first. A handle in neither map returns -1 and is not released.
  if (s.graphs.erase(handle) == 0 && s.softImages.erase(handle) == 0) return -1;
  Forget(handle);
  return 0;
}

void Gfx_DeleteAllGraphs(int logFlag) {
  State& s = S();
  MovieInternal_ForgetAll();
  // Each graph handle is released before the map is cleared; the cache and target are reset to
  // match. Soft images are untouched.
  for (auto& entry : s.graphs) Handle_Release(entry.first);
  s.graphs.clear();
  s.lastHandle = 0;
  s.lastGraph = nullptr;
  s.target = kGfxBackScreen;
}

int Gfx_GetGraphHandleCount() {
  return static_cast<int>(S().graphs.size());
}

uint32_t Gfx_MakeColor(int red, int green, int blue) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  // For example, (300, -1, 128) gives 0xFFFF0080.
  return 0xFF000000u | c(red) << 16 | c(green) << 8 | c(blue);
}

int Gfx_SetDrawScreen(int32_t handle) {
  Graph* g = Find(handle);
  // Only graphs with the drawable flag can become the target.
  if (!g || !g->drawable) return -1;
  S().target = handle;
  return 0;
}

int32_t Gfx_GetDrawScreen() {
  return S().target;
}

void Gfx_ClearScreen() {
  Graph& t = Target();
  uint32_t fill = t.pixels && t.pixels->alpha ? 0u : 0xFF000000u;
  // The fast path needs the target to cover the whole still-pending buffer; a partial view goes
  // through View and writes pixels.
  if (t.pixels && t.pixels->pending && t.x == 0 && t.y == 0 && t.w == t.pixels->width &&
      t.h == t.pixels->height) {
    t.pixels->pendingFill = fill;  // still unused: it stays without storage
    return;
  }
  Span2D v = t.View();
  for (int y = 0; y < v.h; ++y) std::fill_n(v.Row(y), v.w, fill);
}

void Gfx_Flip() {
  const State& s = S();
  if (!s.back.pixels) return;
  // The buffer width is passed as the row stride.
  Device_Present(s.back.pixels->data.data(), s.back.w, s.back.h, s.back.pixels->width);
}

int Gfx_CopyScreenToGraph(int x1, int y1, int x2, int y2, int32_t graph, int useClientFlag) {
  Graph* to = Find(graph);
  if (!to) return -1;
  // The destination's rectClass is cleared before its pixels change.
  to->pixels->rectClass.clear();
  return CopyRect(Target().View(), x1, y1, x2, y2, to->View());
}

int32_t Gfx_MakeSoftImage(int width, int height) {
  if (!SizeOk(width, height)) return -1;
  RegisterDeleter();
  int32_t handle = Handle_Allocate(HandleKind::Graph);
  if (handle < 0) return -1;
  S().softImages.emplace(handle, NewPixels(width, height, 0xFF000000u));
  return handle;
}

int Gfx_CopyScreenToSoftImage(int x1, int y1, int x2, int y2, int32_t softImage) {
  auto it = S().softImages.find(softImage);
  if (it == S().softImages.end()) return -1;
  Pixels& p = *it->second;
  // The copy spans the whole soft-image buffer at (0, 0).
  Span2D to{p.data.data(), p.width, p.width, p.height};
  return CopyRect(Target().View(), x1, y1, x2, y2, to);
}

int32_t Gfx_CreateFromSoftImage(int32_t softImage) {
  auto it = S().softImages.find(softImage);
  if (it == S().softImages.end()) return -1;
  const Pixels& p = *it->second;
  int32_t handle = Gfx_CreateFromPixels(p.data.data(), p.width, p.height, p.width);
  // The new graph is a copy, so later changes to the soft image do not reach it; its alpha flag is
  // set off.
  if (Graph* g = Find(handle)) g->pixels->alpha = false;
  return handle;
}

int Gfx_DeleteSoftImage(int32_t softImage) {
  if (S().softImages.erase(softImage) == 0) return -1;
  // The handle is released only when an entry was erased.
  Handle_Release(softImage);
  return 0;
}

void Gfx_DeleteAllSoftImages() {
  State& s = S();
  for (auto& entry : s.softImages) Handle_Release(entry.first);
  s.softImages.clear();
}

uint32_t Gfx_GetPixel(int32_t handle, int x, int y) {
  const Graph* g = Find(handle);
  if (!g) return 0;
  Span2D v = g->View();
  // Coordinates are relative to the view, not the buffer.
  if (x < 0 || y < 0 || x >= v.w || y >= v.h) return 0;
  return v.Row(y)[x];
}

bool Gfx_ReadPixels(int32_t handle, std::vector<uint32_t>& out, int* width, int* height) {
  out.clear();
  const Graph* g = Find(handle);
  // A missing handle reports 0 x 0 and leaves out empty.
  Span2D v = g ? g->View() : Span2D{};
  if (width) *width = v.w;
  if (height) *height = v.h;
  if (!g) return false;
  out.reserve(static_cast<size_t>(v.w) * v.h);
  for (int y = 0; y < v.h; ++y) out.insert(out.end(), v.Row(y), v.Row(y) + v.w);
  return true;
}

int Gfx_WritePixels(int32_t handle, const uint32_t* argb, int width, int height, int pitchPixels) {
  Graph* g = Find(handle);
  if (!g || !argb || pitchPixels < width) return -1;
  Span2D v = g->View();
  g->pixels->rectClass.clear();
  // The source fills the view from its top-left corner; any source part beyond the view is
  // skipped.
  int w = std::min(width, v.w), h = std::min(height, v.h);
  for (int y = 0; y < h; ++y) std::copy_n(argb + static_cast<size_t>(y) * pitchPixels, w, v.Row(y));
  return 0;
}
