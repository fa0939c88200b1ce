// The demo's name entry, in-process on the headless device with a scripted text line: the
// gardener's goodbye asks the name, his question and the letters the field takes stay in
// view over the field while it is open, the field shows what is typed at its place, and his
// farewell uses the name; Escape at his questions says goodbye with the cancel sound, and
// a name left untold gets a farewell of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_name_entry.h"
#include "demo/demo_pictures.h"
#include "demo/demo_sound.h"
#include "demo_keys.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "support/audio_support.h"

namespace demo_name_entry_test {

using demo_keys::kDown;
using demo_keys::kEnter;
using demo_keys::kEscape;
using demo_keys::kToTheGardener;
using demo_keys::ScriptKeys;

// Pixels that differ between two frames inside a rectangle.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int x0,
              int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      n += a[static_cast<size_t>(y) * width + x] != b[static_cast<size_t>(y) * width + x];
  return n;
}

// Walk to the gardener, talk, take the third choice ("Goodbye"), then type `name` in the
// field (pass 620) and confirm it (pass 700).
Headless_Config SayGoodbyeAndGiveTheName(const std::string& name) {
  Headless_Config config;
  ScriptKeys(config, kToTheGardener);
  ScriptKeys(config, {{400, kDown}, {410, kDown}, {430, kEnter}, {700, kEnter}});
  config.script[620].text = name;
  return config;
}

TEST(DemoNameEntryTest, TheGardenerAsksTheNameAndUsesIt) {
  Harness_TempFolder folder("demo_name_entry");
  std::string error;
  ASSERT_TRUE(BuildDemoGame(folder.path(), error)) << error;
  Harness_RunningGame game(folder.path());
  ASSERT_TRUE(game.Start(SayGoodbyeAndGiveTheName("Alice"))) << game.error();
  Game_Globals& g = G();
  const auto runTo = [&](int pass) {
    while (Headless_Pass() < pass) game.Pass();
  };

  runTo(600);
  ASSERT_EQ(g.GameScreen.textInputActive, 1) << "the field is not open";
  std::vector<uint32_t> before;
  int w = 0, h = 0;
  ASSERT_TRUE(Headless_LastFrame(before, w, h));
  runTo(640);
  std::vector<uint32_t> typed;
  ASSERT_TRUE(Headless_LastFrame(typed, w, h));
  // The text stands at system variables 40 and 41 (the screen scale is 1).
  const int x = g.GameSystem.textInputX, y = g.GameSystem.textInputY;
  EXPECT_GT(Differing(before, typed, w, x, y, std::min(w, x + 80), std::min(h, y + 24)), 20);

  runTo(720);
  EXPECT_EQ(g.GameScreen.textInputActive, 0);
  EXPECT_EQ(g.GameVariables.GetString(kDemoNameString), "Alice");
  EXPECT_NE(g.GameScreen.lastMessageText.find("Alice"), std::string::npos)
      << g.GameScreen.lastMessageText;
  EXPECT_FALSE(Headless_IsStuck()) << "an error box waited";
}

// Pixels inside a rectangle whose three channels are all above 200: the white of the text.
// The dark panel, and the map seen through it, have none.
int WhitePixels(const std::vector<uint32_t>& argb, int width, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * width + x];
      n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
    }
  }
  return n;
}

TEST(DemoNameEntryTest, TheQuestionAndTheLettersTheFieldTakesStayInViewOverTheField) {
  Harness_TempFolder folder("demo_name_question");
  std::string error;
  ASSERT_TRUE(BuildDemoGame(folder.path(), error)) << error;
  Harness_RunningGame game(folder.path());
  // A name longer than the field takes.
  ASSERT_TRUE(game.Start(SayGoodbyeAndGiveTheName("Bartholomew"))) << game.error();
  Game_Globals& g = G();
  ASSERT_TRUE(game.RunUntil(600, [&] { return g.GameScreen.textInputActive == 1; }))
      << "the field is not open";
  game.Pass();  // the frame of the pass that opened it is shown by the next

  // The question's two lines, the name it asks for and the letters the field takes, where
  // the gardener's words stand; the field under them.
  const auto expectQuestionInView = [&] {
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(Headless_LastFrame(frame, w, h));
    ASSERT_GE(h, kDemoQuestionY + 56);
    EXPECT_GT(WhitePixels(frame, w, 16, kDemoQuestionY, w - 16, kDemoQuestionY + 28), 200);
    EXPECT_GT(WhitePixels(frame, w, 16, kDemoQuestionY + 28, w - 16, kDemoQuestionY + 56), 100);
    const Game_Picture* question = g.PictureList.Find(kDemoQuestionPicture);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text.SourceText, DemoNameQuestion());
  };
  expectQuestionInView();
  EXPECT_GE(g.GameSystem.textInputY, kDemoQuestionY + 56) << "the field covers the question";
  game.RunTo(690);  // typed, not yet confirmed
  ASSERT_EQ(g.GameScreen.textInputActive, 1);
  expectQuestionInView();

  // The name is cut to the letters the question named, and the question goes with the field.
  game.RunTo(720);
  EXPECT_EQ(g.GameScreen.textInputActive, 0);
  const std::string name = g.GameVariables.GetString(kDemoNameString);
  EXPECT_EQ(name, "Bartholo");
  EXPECT_NE(DemoNameQuestion().find("(" + std::to_string(name.size()) + " letters"),
            std::string::npos)
      << DemoNameQuestion();
  EXPECT_EQ(g.PictureList.Find(kDemoQuestionPicture), nullptr);
  EXPECT_FALSE(Headless_IsStuck()) << "an error box waited";
}

TEST(DemoNameEntryTest, EscapeSaysGoodbyeWithTheCancelSoundAndAnUntoldNameItsOwnFarewell) {
  Harness_TempFolder folder("demo_name_escape");
  std::string error;
  ASSERT_TRUE(BuildDemoGame(folder.path(), error)) << error;
  Harness_RunningGame game(folder.path());
  // Walk to the gardener and talk; Escape at his questions; type a name into the field
  // under his question about it and take it back with Escape.
  Headless_Config config;
  config.captureAudio = true;
  ScriptKeys(config, kToTheGardener);
  ScriptKeys(config, {{400, kEscape}, {640, kEscape}});
  config.script[620].text = "Bob";
  ASSERT_TRUE(game.Start(config)) << game.error();
  Game_Globals& g = G();
  const auto runTo = [&](int pass) {
    while (Headless_Pass() < pass) game.Pass();
    return Headless_AudioCapture().size() / 2;  // stereo frames so far
  };

  const size_t quiet = runTo(395);
  const size_t escape = runTo(399);
  const size_t afterEscape = runTo(408);
  const std::vector<float>& mix = Headless_AudioCapture();
  const double cancel = Audio_Goertzel(mix, escape, afterEscape - escape, kDemoCancelHz);
  EXPECT_GT(cancel, 0.02);
  EXPECT_GT(cancel, 10 * Audio_Goertzel(mix, quiet, escape - quiet, kDemoCancelHz));
  runTo(630);
  ASSERT_EQ(g.GameScreen.textInputActive, 1) << "the field is not open";
  const Game_Picture* question = g.PictureList.Find(kDemoQuestionPicture);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text.SourceText, DemoNameQuestion());
  runTo(720);
  EXPECT_EQ(g.GameScreen.textInputActive, 0);
  EXPECT_EQ(g.GameVariables.GetString(kDemoNameString), "");
  EXPECT_EQ(g.GameScreen.lastMessageText,
            "Take care on your way!\nMy book of plants is in the house up north.");
  EXPECT_FALSE(Headless_IsStuck()) << "an error box waited";
}

}  // namespace demo_name_entry_test
