// The pad as the game sees it: dead zone, hats and sticks as bits, the XInput-like state,
// and one device reading per message pump. A fake device supplies raw values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device_backend.h"
#include "platform/file.h"
#include "platform/headless.h"
#include "platform/inp.h"
#include "platform/log.h"
#include "platform/sys.h"

namespace {

// Every call but ReadPad does nothing or returns a fixed value, so only the pad reading changes
// between cases.
class FakePadDevice final : public Device_Backend {
 public:
  bool IsHeadless() const override { return true; }
  bool Init() override { return true; }
  void End() override {}
  int ProcessMessages() override { return 0; }
  int64_t NowMicros() override { return 1; }
  void Wait(int) override {}
  void Present(const uint32_t*, int, int, int) override {}
  void ReadKeys(uint8_t*) override {}
  void MousePos(int& x, int& y) override { x = y = 0; }
  void WarpMouse(int, int) override {}
  int MouseButtons() override { return 0; }
  int TakeWheel() override { return 0; }
  // Counts each call so a test can see how often the input layer went to the device. Only pad 1
  // gets the edited reading; any other pad gets a default one, for which the direct state returns
  // -1.
  Device_PadRaw ReadPad(int pad) override {
    ++reads;
    return pad == 1 ? raw : Device_PadRaw{};
  }
  bool IsActive() override { return true; }
  bool IsEnding() override { return false; }
  void WindowChanged(Device_WindowChange) override {}
  int MessageBox(std::string_view, std::string_view, int, const MsgBox_Labels&) override {
    return 1;
  }
  bool SetClipboardText(std::string_view) override { return false; }

  // Edited by the tests between pumps; the input layer sees a change only after the next
  // Sys_ProcessMessages.
  Device_PadRaw raw;
  int reads = 0;
};

// Installs a fresh fake with its pad present and puts the dead zone back to 0.15, since the first
// test leaves it at 0 and a later test must not depend on that.
FakePadDevice* Install() {
  auto device = std::make_unique<FakePadDevice>();
  FakePadDevice* d = device.get();
  d->raw.present = true;
  Device_Install(std::move(device));
  Inp_SetPadDeadZone(0.15);
  return d;
}

TEST(Pad, DeadZoneCutsAndStretchesTheAxes) {
  FakePadDevice* d = Install();
  // The dead zone is 15% of 32767, about 4915, so 4916 still gives 0. The expected values fit the
  // rest of the range being stretched over 0..1000 and rounded: (16384 - 4915) / (32767 - 4915) *
  // 1000 ≈ 411.8 gives 412, and -32768 stops at -1000.
  const std::pair<int, int> kCases[] = {
      {0, 0},       {4915, 0},      {-4915, 0},    {4916, 0},       {5243, 12},
      {16384, 412}, {-16384, -412}, {32767, 1000}, {-32768, -1000},
  };
  for (const auto& [raw, expected] : kCases) {
    d->raw.axes[0] = raw;
    Sys_ProcessMessages();
    Inp_PadDirectState s;
    ASSERT_EQ(Inp_GetPadDirectState(1, s), 0);
    EXPECT_EQ(s.x, expected) << raw;
  }
  // With no dead zone the axis is only scaled: 16384 / 32767 * 1000 ≈ 500.
  Inp_SetPadDeadZone(0.0);
  d->raw.axes[0] = 16384;
  Sys_ProcessMessages();
  Inp_PadDirectState s;
  Inp_GetPadDirectState(1, s);
  EXPECT_EQ(s.x, 500);
  Headless_Start({});
}

TEST(Pad, HatsSticksAndButtonsAsBits) {
  FakePadDevice* d = Install();
  // hat is in hundredths of a degree, with -1 for centred. The bits come out as 1 down, 2 left, 4
  // right and 8 up, a diagonal setting two (22500 gives 1 | 2) and a stick past the dead zone the
  // same bits; button 0 pressed sets 0x10 and button 27 the top bit, 0x10 << 27.
  struct Case {
    int hat, x, y;
    uint8_t button0, button27;
    uint32_t bits;
  } cases[] = {
      {-1, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 8},
      {4500, 0, 0, 0, 0, 8 | 4},
      {9000, 0, 0, 0, 0, 4},
      {22500, 0, 0, 0, 0, 1 | 2},
      {31500, 0, 0, 0, 0, 2 | 8},
      {-1, -20000, 0, 0, 0, 2},
      {-1, 0, 20000, 0, 0, 1},
      {-1, 3000, -3000, 0, 0, 0},  // inside the dead zone
      {-1, 0, 0, 0x80, 0x80, 0x10u | (0x10u << 27)},
  };
  for (const Case& c : cases) {
    d->raw.hats[0] = c.hat;
    d->raw.axes[0] = c.x;
    d->raw.axes[1] = c.y;
    d->raw.buttons[0] = c.button0;
    d->raw.buttons[27] = c.button27;
    Sys_ProcessMessages();
    EXPECT_EQ(Inp_GetPadBits(), c.bits) << c.hat << " " << c.x << " " << c.y;
  }
  Headless_Start({});
}

TEST(Pad, ReadOncePerPumpAndXStateWhenOffered) {
  FakePadDevice* d = Install();
  Sys_ProcessMessages();
  Inp_PadDirectState s;
  Inp_PadXState x;
  Inp_GetPadBits();
  Inp_GetPadDirectState(1, s);
  EXPECT_EQ(Inp_GetPadXState(1, x), -1);
  EXPECT_EQ(x.leftTrigger, -1);
  EXPECT_EQ(d->reads, 1);  // three reads, one device reading
  d->raw.hasX = true;
  d->raw.triggers[0] = 200;
  d->raw.thumbs[1] = 32767;
  // The device now offers X state, but without a pump the query still answers from the earlier
  // reading.
  Inp_GetPadXState(1, x);
  EXPECT_EQ(x.leftTrigger, -1);  // still this pump's reading
  Sys_ProcessMessages();
  ASSERT_EQ(Inp_GetPadXState(1, x), 0);
  EXPECT_EQ(d->reads, 2);
  EXPECT_EQ(x.leftTrigger, 200);
  EXPECT_EQ(x.rightTrigger, 0);
  EXPECT_EQ(x.thumbLY, 32767);
  EXPECT_EQ(Inp_GetPadDirectState(2, s), -1);
  Headless_Start({});
}

TEST(Log, WritesOnlyWhileEnabledIntoTheProgramFolder) {
  auto dir = std::filesystem::temp_directory_path() / ("log_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Kept so the test can put the current directory back before it deletes the folder.
  std::string saved = File_GetCurrentDir();
  ASSERT_TRUE(File_SetProgramFolder(dir.string()));
  Log_Add("dropped\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "Log.txt"));
  Log_SetEnabled(true);
  // Non-ASCII text is expected back byte for byte, with nothing added between lines.
  Log_Add("同時に開けるファイルの数が限界を超えました\n");
  Log_Add("second\n");
  Log_SetEnabled(false);
  Log_Add("dropped\n");
  std::ifstream in(dir / "Log.txt");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "同時に開けるファイルの数が限界を超えました\nsecond\n");
  File_SetCurrentDir(saved);
  std::filesystem::remove_all(dir);
}

}  // namespace
