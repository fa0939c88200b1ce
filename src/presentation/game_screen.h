// Game_Screen: the one record through which the parts of a running game leave requests for
// one another: the program's run state, a pending transfer, the message and choice texts
// handed from the interpreter to the windows, the screen transition, the per-frame command
// counter and the frame loop's flags. One global instance, GameScreen, replaced by a fresh
// default at every reset of the game; the Part that acts on a request clears it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class Game_Interpreter;
class Game_MapRenderer;
class Game_ParallaxLayer;

// The visible-area cache of the tile drawing holds this value until it is computed; the
// scene and the renderer both use it to force a recomputation.
inline constexpr int32_t kTileAreaNotComputed = -99999;

struct Game_Screen {
  Game_Screen() = default;
  // Game data of version 202 and below keep the old text layout.
  explicit Game_Screen(int gameDataVersion) : oldTextCompat(gameDataVersion <= 202 ? 1 : 0) {}

  int32_t runState = 0;  // 1 run the frame loop, 0 reset (outer loop), -1 quit
  std::string pendingMessage;
  std::string transitionGraphicName;  // data path + file name of the rule graphic
  std::string pendingChoices;
  int32_t messageWaitState = -1;  // 1 while an interpreter waits for the message window
  int32_t choiceCount = 0;        // 1..15
  int32_t choiceCancelIndex = 0;  // -1: cancel not allowed
  int32_t choiceOptions =
      0;  // bit 0 left ends with 98, bit 1 right with 99, bit 2 forced close 100
  int32_t choiceIndent = -1;  // branch-state slot of the owner receiving the result
  int32_t reservedCommonEvent = -1;
  bool messageShowing = false;
  bool transferPending = false;
  bool transitionActive = false;
  int32_t transferMap = 0;
  int32_t transferX = 0;
  int32_t transferY = 0;
  int32_t transferDirection = 0;  // direction the transfer command asks for (0 keep)
  // Interpreters waiting for the windows. They are owned elsewhere; an interpreter that is
  // destroyed while named here clears the field (Game_Screen::ForgetInterpreter), so a
  // window never writes through a freed context.
  Game_Interpreter* messageOwner = nullptr;
  Game_Interpreter* choiceOwner = nullptr;
  Game_Interpreter* runningInterpreter = nullptr;  // the context running a command now
  bool choicesWithMessage = false;
  bool closeMessageWithChoices = false;
  bool screenCaptured = false;  // no frame is drawn while set
  bool transitionWaitFlag = false;
  bool plainFade = true;
  int32_t transitionRemaining = 20;
  int32_t transitionFrames = 20;
  int32_t ruleGraphic = 0;    // graphic handle; 0 or -1 none
  int32_t captureScreen = 0;  // work screen 1
  bool transitionStartRequest = false;
  bool resetPending = false;
  int32_t workScreen2 = 0;
  int32_t messageOpenState = 0;
  bool messageComplete = false;
  bool closeMessageRequest = false;
  int32_t statusLineMode = 0;
  int32_t choiceCursorShown = -1;
  bool closeChoicesRequest = false;
  int32_t frameCounter = 0;
  bool tilesChanged = false;
  // The frame loop's timings in µs: [0..4] the processing times of the last five passes,
  // newest first ([0] holds the pass's start until the frame turns it into its length),
  // [5] the draw time of the last drawn frame.
  std::array<int64_t, 6> frameTimings{};
  int32_t frameTimeCarry = 0;  // ms the catch-up waits ran ahead; only ever 0 or negative
  int32_t osPlatformId = 2;  // the NT family, which gives current font sizes
  std::string lastMessageText;
  bool graphicNamesChanged = false;
  std::array<std::string, 10> choiceTexts;
  int32_t textInputActive = 0;
  // The clock of the system variables: universal time instead of local (1), and seconds
  // added to the time read. Not saved; a reset sets both back.
  int32_t clockUniversal = 0;
  int32_t clockOffsetSeconds = 0;
  int32_t soundState = -1;
  bool midiPaused = false;
  std::array<int32_t, 3> soundRowCount{};
  std::array<int32_t, 3> fileSoundRing{};
  bool reloadPanorama = false;
  bool reloadFog = false;
  int32_t mapBgmVolume = 0;
  int32_t mapBgsVolume = 0;
  int32_t commandsThisFrame = 0;
  int64_t frameStartTime = 0;  // microseconds (Time_GetMicros) when the frame began
  int32_t oldTextCompat = 0;
  int32_t fileSoundVolume = 0;
  int32_t cursorClip = 1;
  int32_t cursorLockAvailable = 0;  // nothing sets it; read by the hot key and status line
  bool mapReloadFlag = false;
  std::string lastErrorText;
  bool tileSkipTableDirty = true;
  int32_t errorLine = 0;
  Game_MapRenderer* currentMapRenderer = nullptr;
  int32_t frameValue = 0;
  int32_t tileAreaStartX = kTileAreaNotComputed;
  int32_t tileAreaStartY = kTileAreaNotComputed;
  int32_t tileAreaEndX = kTileAreaNotComputed;
  int32_t tileAreaEndY = kTileAreaNotComputed;
  int32_t tileGridOffsetX = kTileAreaNotComputed;
  int32_t tileGridOffsetY = kTileAreaNotComputed;
  int32_t measuredFps = 0;
  int32_t transitionPlain = -1;
  int32_t transitionRule = -1;
  int32_t transitionCounter = -1;
  int32_t transitionTotal = -1;
  int32_t hotKeyValue = 0;  // set by the hot keys, read and cleared by the frame
  Game_ParallaxLayer* panoramaLayer = nullptr;
  Game_ParallaxLayer* fogLayer = nullptr;
  int32_t pendingMessageDelay = 0;

  // Stores a cursor-lock setting (clamped to 0..1; -1 keeps the stored one). The cursor is
  // never actually confined.
  void ConfineMouseCursor(int32_t setting);

  // Deletes and creates again the two screen-sized work graphics (captureScreen,
  // workScreen2) of the game's drawing size; forgets a reserved common event.
  void CreateWorkScreens();
  // Sets the rule graphic of the next transitions: index >= 0 loads rule graphic `index`
  // (system-database type 11) and stores frames and flag; -1 (or another negative value)
  // makes transitions plain fades and stores frames and flag; -2 loads the stored file again
  // (after a device reset or a load) and leaves frames and flag alone.
  void SetTransitionGraphic(int32_t index, int32_t frames, bool flag);
  // Draws the running transition over the frame (the captured old screen fading out, or
  // dissolving through the rule graphic); at its end starts the second half of a two-phase
  // transition, or ends it.
  void DrawTransition();

  // The interpreter's names of the message and choice protocol fields.
  int32_t& messageState() { return messageWaitState; }
  int32_t& messageDelay() { return pendingMessageDelay; }
  int32_t& choiceCancelCase() { return choiceCancelIndex; }
  bool& messageWithChoices() { return choicesWithMessage; }
  bool& choicesClosedWithMessage() { return closeMessageWithChoices; }

  // Clears every field that names `interpreter`; called by an interpreter's destructor.
  void ForgetInterpreter(const Game_Interpreter* interpreter);
};
