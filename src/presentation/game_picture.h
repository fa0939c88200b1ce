// Game_Picture: one picture on the game screen: an image file divided into cells, a window
// skin, a shape, a laid-out text, a screen capture or a movie, with its placement, its look,
// the timed change that moves it, its effects and the commands queued for it with a delay.
// Every record lives in the picture list (game_picture_list.h), sorted by number.
//
// Units and conventions:
// - Positions and corners are screen pixels (doubles); zooms percent (doubles, 100 natural);
//   angles tenths of a degree (3600 one turn); opacity the blend parameter 0..255.
// - Timed values: the plain field is the destination, the field ending in From the value at
//   the start of the running change; the value shown is
//     dest + (from - dest) * max(framesLeft, 0) / max(1, frames)
//   (integer division for integer fields). The show/move change counts with moveFramesLeft
//   and moveFrames; each effect has its own pair.
// - Colours are percent triples packed as R * 65536 + G * 256 + B (100/100/100 =
//   kPictureNeutralColour draws the image unchanged); tint holds the per-channel offsets
//   trunc((percent - 100) * 2.55).
// - Arguments: kPictureKeep keeps a pattern, opacity, zoom or angle; blend mode 15 keeps the
//   blend mode; a colour with kPictureKeepColourBit keeps the colour.
//
// Ownership: `handle` and the cells are the picture-image tables' (picture_images.h): a
// record only copies their numbers, so copies draw the same graphics and destroying a record
// deletes nothing. The work screen, its cells and the cut view belong to the record and are
// deleted by ReleaseWorkScreen, ReleaseCutView and the erase. Copies are member-wise.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/game_text.h"

class Game_SaveCursor;

inline constexpr int32_t kPictureKeep = -1000000;
inline constexpr int32_t kPictureKeepBlend = 15;
inline constexpr int32_t kPictureKeepColourBit = 0x1000000;
inline constexpr int32_t kPictureNeutralColour = 100 * 65536 + 100 * 256 + 100;  // 6579300
// Show flags word: bits 0-3 blend mode, these two bits as below.
inline constexpr int32_t kPictureFlagFollowsMap = 0x100;
inline constexpr int32_t kPictureFlagOption200 = 0x200;

// Arguments of the show operations, in the order the queue stores them. Show takes the
// divisions (for a window skin or shape: its width and height in pixels) and the position;
// ShowFourCorners the divisions and the corners (top-left, top-right, bottom-left,
// bottom-right, x then y each); ShowString the position only.
struct Game_PictureShowArgs {
  int32_t divisionsX = 1, divisionsY = 1;
  std::array<int32_t, 8> corners{};
  int32_t x = 0, y = 0;
  int32_t pattern = 1, opacity = 255, flags = 0, frames = 0;
  int32_t zoomX = 100, zoomY = 100, angle = 0, anchor = 0;
  int32_t colour = kPictureNeutralColour;
  int32_t delay = 0;
};

// Arguments of the move operations; MoveFourCorners takes the corners instead of x, y.
// Unlike a show, the blend mode is a plain number (15 keeps it).
struct Game_PictureMoveArgs {
  std::array<int32_t, 8> corners{};
  int32_t x = 0, y = 0;
  int32_t pattern = kPictureKeep, opacity = kPictureKeep, blend = kPictureKeepBlend, frames = 0;
  int32_t zoomX = kPictureKeep, zoomY = kPictureKeep, angle = kPictureKeep;
  int32_t colour = kPictureKeepColourBit;
  int32_t delay = 0;
};

// Kinds of queued commands (element 1 of a delayedCommands entry).
enum Game_PictureQueueKind : int32_t {
  kQueueShow = 0,
  kQueueShowString = 1,
  kQueueMove = 2,
  kQueueErase = 3,
  kQueueShowSkinOrShape = 4,
  kQueueShowFourCorners = 5,
  kQueueMoveFourCorners = 6,
};

struct Game_Picture {
  // Show operations (picture_show.cpp). `kind` 4 shows a window skin or a shape, any other
  // value an image; a delay of 1 or more queues the call. A picture that cannot be shown
  // ends with `erased` set.
  void Show(const Game_PictureShowArgs& a, bool relative, int32_t kind, const std::string& name);
  void ShowFourCorners(const Game_PictureShowArgs& a, bool relative, const std::string& name);
  void ShowString(const Game_PictureShowArgs& a, bool relative, const std::string& text);
  // Motion and erasing (picture_motion.cpp).
  void Move(const Game_PictureMoveArgs& a, bool relative);
  void MoveFourCorners(const Game_PictureMoveArgs& a, bool relative);
  // Fades out over `frames` toward the tint of `colour` (keep bit: the current tint).
  void Erase(int32_t frames, int32_t delay, int32_t colour);
  void EraseNow();
  // One frame: queued commands, typing, effect counters, movies, the change's counter
  // (picture_update.cpp).
  void Update();
  // Property codes 0..22 (picture_properties.cpp); -1 for any other code.
  int32_t GetProperty(int32_t code);
  // Draws the picture (drawFlag true) or only measures it (picture_draw.cpp).
  void Draw(bool drawFlag);
  // Property code 8: measures the picture, then tests the mouse position against it.
  bool MouseOver();

  // One picture effect (picture_effects.cpp); frames of 2 or more are divided by the frame
  // multiplier first.
  void ApplyEffect(int32_t code, int32_t p1, int32_t p2, int32_t p3, int32_t frames);
  // Gives back the image in place of a work screen and forgets the colour filters.
  void ReleaseWorkScreen();
  // Applies one colour-filter entry (kind, p1, p2, p3, frames) to the picture's work screen.
  void ApplyColorFilter(const std::vector<int32_t>& entry);
  // Deletes the cut view of a "<CUT/X" picture (kept between frames so that drawing makes
  // no handle per frame).
  void ReleaseCutView();
  // The picture-watch line of a show (kind 0), move (1) or erase (2), or "" when the debug
  // window is closed or the picture is not watched.
  std::string ReportWatch(int32_t kind) const;

  // The picture part of a save (picture_save.cpp). Writing always gives the newest layout.
  // Reading fills a newly constructed record from the cursor's format version; with
  // `loadImages` it loads the image again. False (overrun set) when the part ends early.
  bool WriteSaveData(Game_SaveCursor& cursor) const;
  bool ReadSaveData(Game_SaveCursor& cursor, bool loadImages);

  // The value shown of a timed pair (integer fields: truncating division).
  int32_t Shown(int32_t dest, int32_t from) const;
  double Shown(double dest, double from) const;

  int32_t handle = 0;
  int32_t previousHandle = 0;
  Game_Text text;
  std::vector<int32_t> cellHandles;
  std::vector<int32_t> previousCellHandles;
  std::string registeredName;
  std::string imageName;
  double x = 0.0, xFrom = 0.0;
  double y = 0.0, yFrom = 0.0;
  int32_t pattern = 1, patternFrom = 1;
  int32_t opacity = 0, opacityFrom = 0;
  int32_t blendMode = 0, blendModeFrom = 0;
  int32_t moveFramesLeft = 0;
  int32_t moveFrames = 0;
  int32_t angle = 0, angleFrom = 0;
  int32_t cellWidth = 0, previousCellWidth = 0;
  int32_t cellHeight = 0, previousCellHeight = 0;
  double zoomX = 100.0, zoomXFrom = 100.0;
  double zoomY = 100.0, zoomYFrom = 100.0;
  std::array<int32_t, 3> tint{};
  std::array<int32_t, 3> tintFrom{};
  int32_t drawOffsetX = 0, drawOffsetY = 0;
  std::array<double, 4> cornerX{};
  std::array<double, 4> cornerXFrom{};
  std::array<double, 4> cornerY{};
  std::array<double, 4> cornerYFrom{};
  bool fourCorners = false;
  std::vector<std::vector<std::string>> delayedStrings;
  std::vector<std::vector<int32_t>> delayedCommands;
  bool isString = false;
  bool isSkinOrShape = false;
  bool followsMap = false;
  bool option200 = false;
  int16_t anchor = 0, anchorFrom = 0;
  int32_t number = -1;
  int32_t divisionsX = 1, divisionsY = 1;
  bool erasing = false;
  bool erased = false;
  bool hidden = true;
  double drawnLeft = -100.0, drawnRight = -100.0, drawnTop = -100.0, drawnBottom = -100.0;
  // x of corners 1, 3, 2, 4, then y of corners 1, 2, 3, 4 (1 top-left, 2 top-right,
  // 3 bottom-left, 4 bottom-right), as the last drawing of a four-corner picture left them.
  std::array<double, 8> drawnCorners{};
  int32_t flashColor = 0, flashFrames = 0, flashFramesLeft = 0;
  int32_t pulseColor = 0, pulseFrames = 0, pulseFramesLeft = 0;
  int32_t effectColor = kPictureNeutralColour, effectColorFrom = kPictureNeutralColour;
  int32_t effectColorFrames = 0, effectColorFramesLeft = 0;
  int32_t shiftX = 0, shiftXFrom = 0, shiftY = 0, shiftYFrom = 0;
  int32_t shiftFrames = 0, shiftFramesLeft = 0;
  int32_t shakeX = 0, shakeY = 0;
  int32_t shakeCount = 0, shakeHalfPeriod = 0, shakePhase = 0;
  int32_t zoomCenterX = 0, zoomCenterXFrom = 0, zoomCenterY = 0, zoomCenterYFrom = 0;
  int32_t zoomRate = 100, zoomRateFrom = 100;
  int32_t zoomRateFrames = 0, zoomRateFramesLeft = 0;
  int32_t blinkColor = 0, blinkPeriod = 0, blinkPhase = 0, blinkMode = 0;
  int32_t pulseZoomX = 0, pulseZoomY = 0, pulseZoomPhase = 0, pulseZoomPeriod = 0;
  int32_t pulseZoomPause = 0;
  int32_t animFirst = 0, animLast = 0, animCountdown = 0, animInterval = 0, animMode = 0;
  int32_t animPattern = 0;
  int32_t pivotX = 0, pivotXFrom = 0, pivotY = 0, pivotYFrom = 0;
  int32_t pivotFrames = 0, pivotFramesLeft = 0;
  int32_t extraZoomX = 100, extraZoomXFrom = 100, extraZoomY = 100, extraZoomYFrom = 100;
  int32_t extraZoomFrames = 0, extraZoomFramesLeft = 0;
  int32_t extraAngle = 0, extraAngleFrom = 0, extraAngleFrames = 0, extraAngleFramesLeft = 0;
  int32_t extraOpacity = 0, extraOpacityFrom = 0, extraOpacityFrames = 0;
  int32_t extraOpacityFramesLeft = 0;
  int32_t shownAtMap = -1, shownAtEvent = -1, shownAtCommonEvent = -1, shownAtLine = -1;
  int32_t movedAtMap = -1, movedAtEvent = -1, movedAtCommonEvent = -1, movedAtLine = -1;
  int32_t shapeKind = -1;  // 0 square, 1 line, 2 circle, 3 triangle, 4/5 gradients; -1 none
  int32_t shapeParam = -1;
  int32_t shapeFilled = 1;
  int32_t nearestFilter = 0;
  int32_t moviePosition = -1;  // milliseconds
  int32_t moviePlaying = -1;
  int32_t movieLoops = 0;
  int32_t movieVolume = 100;  // percent
  int32_t movieSpeed = 100;   // percent
  int32_t movieRestorePending = 0;
  bool extraZoomActive = false;
  bool extraAngleActive = false;
  bool pivotActive = false;
  std::vector<std::vector<int32_t>> colorFilters;
  int32_t workScreen = -1;
  int32_t baseHandle = -1;
  std::vector<int32_t> baseCellHandles;
  int32_t masked = 0;
  int32_t captureSlot = 0;
  int32_t cutOn = 0;
  int32_t cutX = 0, cutWidth = 0, cutY = 0, cutHeight = 0;
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t isMovie = 0;
  int32_t drawnOpacity = -1;
  // The cut view: a sub-graphic of `cutViewSource` at the cut rectangle, made by the first
  // drawing that needs it and remade only when the cell or the cut changes.
  int32_t cutView = -1;
  int32_t cutViewSource = -1;
  std::array<int32_t, 4> cutViewRect{};
};

// The tint offset of one colour channel given in percent: trunc((percent - 100) * 2.55).
int32_t PictureTintOffset(int32_t percent);
// The three offsets of a packed colour (signed division, as the packing came from data).
std::array<int32_t, 3> PictureTintOf(int32_t colour);
