// Private records of the graphics family, shared by its .cpp files only.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gfx {

// Pixel storage shared by a graphic and its sub-graphics (views). The vector is only ever
// replaced as a whole (reload in place), and `generation` then changes, so cached pixman
// images over the old buffer are rebuilt.
struct Pixels {
  std::vector<uint32_t> data;
  int width = 0;
  int height = 0;
  uint64_t generation = 0;
  bool alpha = true;      // cleared to transparent black (else opaque black)
  bool drawable = false;  // a draw target's storage: its pixels change at any time
  // Source rectangles found wholly clear (1) or wholly opaque (2): a direct-mapped table by
  // (first pixel index, w, h), key 0 = empty slot; only for storage that is no draw target.
  // Dropped whenever the pixels change.
  struct RectClass {
    uint64_t key = 0;
    uint8_t value = 0;
  };
  std::vector<RectClass> rectClass;
  // The movie that writes these pixels (movie.cpp), or null: reading or drawing the graphic
  // first brings it to the frame due.
  void* movie = nullptr;
  // A made screen holds `pendingFill` everywhere and has no storage until it is first drawn
  // into or read (Graph::View): a game makes several screen-sized ones at start that it may
  // never use, and on some machines writing fresh memory is most of the cost of starting.
  bool pending = false;
  uint32_t pendingFill = 0;
  void Materialize() {
    if (!pending) return;
    data.assign(static_cast<size_t>(width) * static_cast<size_t>(height), pendingFill);
    pending = false;
  }
  void Changed() {
    ++generation;
    rectClass.clear();
  }
};

struct PixmanImageDeleter {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

// A rectangle of rows ready for a loop: `stride` in pixels. Empty when w or h is 0.
struct Span2D {
  uint32_t* base = nullptr;
  int stride = 0;
  int w = 0;
  int h = 0;
  uint32_t* Row(int y) const { return base + static_cast<size_t>(y) * stride; }
};

struct Graph {
  std::shared_ptr<Pixels> pixels;
  int x = 0, y = 0, w = 0, h = 0;  // the view inside `pixels`
  bool drawable = false;           // a screen or made graphic: may be a draw target
  bool rule = false;               // a rule graphic (grey levels in every channel)
  // pixman images of exactly this view: [0] reads alpha, [1] reads every pixel as opaque.
  PixmanImage image[2];
  uint64_t imageGeneration = ~0ull;

  // The view clamped to the current storage (a reload may have shrunk it).
  Span2D View() const;
  // A cached pixman image of the view; null for an empty view.
  pixman_image_t* Image(bool opaque);
};

struct DrawState {
  int mode = 0;                     // 0, 1, 2, 3, 4, 10, 11
  int param = 255;                  // 0..255
  int bright[3] = {255, 255, 255};  // clamped 0..255
  int filter = 0;                   // 0 nearest, 1 bilinear
};

struct State {
  std::unordered_map<int32_t, Graph> graphs;
  std::unordered_map<int32_t, std::shared_ptr<Pixels>> softImages;
  Graph back;           // the back screen (-2)
  int32_t target = -2;  // the draw target
  DrawState draw;
  int screenScaleFilter = 1;
  std::function<void()> restoreCallback;
  // Last looked-up graphic, so thousands of draws of one tile sheet find it at once.
  int32_t lastHandle = 0;
  Graph* lastGraph = nullptr;
};

State& S();

// The graphic of a handle (-2 = back screen); null when there is none.
Graph* Find(int32_t handle);
// The current draw target (the back screen when its graphic is gone).
Graph& Target();
// Allocates a handle for `g`; -1 when no handle is left.
int32_t Add(Graph g);
std::shared_ptr<Pixels> NewPixels(int w, int h, uint32_t fill);

// Writes an error of the graphics family where a player or tester sees it.
void ReportError(std::string_view text);

// --- compositing (gfx_blend.cpp) ---

// The per-draw constants of the blend equations (see gfx.h).
struct Blend {
  int mode = 0;
  int param = 255;
  int bright[3] = {255, 255, 255};
  bool brightOn = false;
  bool opaqueSource = false;  // the transparent flag was 0: source alpha taken as 255

  static Blend FromState(bool transparent);
};

// dst[i] = blend(src[i], dst[i]) for n pixels.
void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const Blend& b);
// BlendSpan over h rows (strides in pixels).
void BlendRows(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, int w, int h,
               const Blend& b);
// The same with src[i] scaled by cover[i] / 255 first (cover may be null = 255).
void BlendSpanCover(uint32_t* dst, const uint32_t* src, const uint8_t* cover, int n,
                    const Blend& b);
// One colour (premultiplied ARGB) through an optional coverage row.
void BlendSolid(uint32_t* dst, uint32_t colour, const uint8_t* cover, int n, const Blend& b);
// BlendSolid over h rows (dst stride in pixels, coverage pitch in bytes; cover may be null).
void BlendSolidRows(uint32_t* dst, int dstStride, uint32_t colour, const uint8_t* cover,
                    int coverPitch, int w, int h, const Blend& b);

// Whether this processor runs AVX2, for the loops that have an eight-pixel form.
bool HaveAvx2();
// Whether it runs AVX-512 with byte and word lanes, for the filters' sixteen-pixel loops.
bool HaveAvx512();

inline uint32_t Div255(uint32_t x) {
  return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// The 8-bit channel of an ARGB pixel that starts at bit `shift`.
inline uint32_t Ch(uint32_t p, int shift) {
  return (p >> shift) & 0xFF;
}

// Composites the source rectangle (sx, sy, w, h) of `src` at (dx, dy) of the target with the
// current state; clips to both. The untransformed path of Draw and DrawRect.
void BlitRect(Graph& target, Graph& src, int dx, int dy, int sx, int sy, int w, int h,
              bool transparent);

// --- transformed drawing (gfx_transform.cpp) ---

// Gfx_DrawStretchedF and Gfx_DrawRotatedXY on a graphic itself, which may have no handle
// (the text graphics the font family keeps).
int StretchGraph(Graph& graph, double x1, double y1, double x2, double y2, int transparent);
int RotateGraph(Graph& graph, double x, double y, double cx, double cy, double xs, double ys,
                double angle, int transparent, int reverseX, int reverseY);

}  // namespace gfx
