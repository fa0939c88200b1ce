/*
 * Gives each test its own game: the constructor makes an empty temporary folder for the process
 * and test, points the globals and file layer at it, installs a silent text drawer and the report
 * sink, starts the headless device and clears a back screen of the asked size. The destructor
 * undoes this, clearing the picture list before it detaches the text drawer and sink and deletes
 * the folder. The helpers all go through globals_->PictureList, so they see the same pictures the
 * tests drive.
 */
#include "picture_fixture.h"

#include "data/data_report.h"
#include "platform/gfx_image_io.h"
#include "presentation/shell_text.h"
#include "shell/error_box.h"

namespace picturetest {

namespace {

// The error box's text drawing, silent: the tests read the box's lines from the screen
// record, and drawing them with a font would only cost time.
class SilentText : public Game_ShellText {
 public:
  // Every call is discarded and every width reads as 0.
  void SetDefaultFont(std::string_view, int, int, int) override {}
  void SetDefaultFontSize(int) override {}
  int TextWidth(std::string_view) override { return 0; }
  void DrawText(int, int, std::string_view, uint32_t) override {}
};

// One function-local instance serves the whole process and outlives each fixture, so the pointer
// given to SetShellText never dangles; the destructor detaches it with nullptr.
SilentText& Silent() {
  static SilentText text;
  return text;
}

}  // namespace

PictureTest::PictureTest(int screenWidth, int screenHeight) {
  // Process id and test name make the folder differ between test processes and tests.
  folder_ = std::filesystem::path(::testing::TempDir()) /
            ("picture_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Removing first means a folder left by an earlier run of the same name starts empty.
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_ / "Data");
  // The trailing slash lets DataPath be built by appending, e.g. "/tmp/picture_123_Foo/" gives
  // "/tmp/picture_123_Foo/Data/".
  globals_->ProgramFolder = folder_.string() + "/";
  globals_->DataPath = globals_->ProgramFolder + "Data/";
  File_SetProgramFolder(globals_->ProgramFolder);
  globals_->UiLanguage = 0;
  globals_->ScreenWidth = screenWidth;
  globals_->ScreenHeight = screenHeight;
  globals_->GameScreen.runState = 1;
  SetShellText(&Silent());
  SetDataReportSink(ShowReport);  // reports reach the error box, as in the program
  Headless_Config config;
  config.script[1].keys = {0x1C};  // confirm held: every error box returns at once
  Headless_Start(config);
  Sys_BeginPass();
  Gfx_SetGraphMode(screenWidth, screenHeight, 32, 60);
  Gfx_SetDrawScreen(kGfxBackScreen);
  ClearScreen();
}

PictureTest::~PictureTest() {
  // The pictures go while the sink is still set, so a report raised during the clear still reaches
  // ShowReport.
  globals_->PictureList.Clear(true);
  SetShellText(nullptr);
  SetDataReportSink(nullptr);
  std::filesystem::remove_all(folder_);
}

void PictureTest::WriteImage(const std::string& name, int w, int h,
                             const std::vector<uint32_t>& argb) {
  std::vector<uint32_t> pixels = argb;
  // A single pixel is copied to every position: w=4, h=4 gives 16 pixels of argb[0]; any other
  // vector is written as given, with w as the row stride.
  if (pixels.size() == 1) pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), argb[0]);
  const std::filesystem::path path = folder_ / "Data" / name;
  std::filesystem::create_directories(path.parent_path());
  // ASSERT_TRUE returns only from this helper, so the calling test still runs on after a failed
  // write.
  ASSERT_TRUE(Gfx_WritePng(path.string(), pixels.data(), w, h, w)) << name;
}

Game_Picture& PictureTest::Picture(int32_t number) {
  Game_Picture* p = globals_->PictureList.Find(number);
  EXPECT_NE(p, nullptr) << "no picture " << number;
  // When the number is missing, the failure is recorded and this one static default picture is
  // returned, so callers read fields without a null dereference; anything written to it persists
  // across tests.
  static Game_Picture none;
  return p ? *p : none;
}

Game_Picture& PictureTest::ShowImage(int32_t number, const std::string& name,
                                     Game_PictureShowArgs a) {
  globals_->PictureList.Show(number, number, name, a, false, false);
  return Picture(number);
}

std::string PictureTest::TakeError() {
  std::string text = globals_->GameScreen.lastErrorText;
  // Clearing after the copy makes the next call return "" until another box comes.
  globals_->GameScreen.lastErrorText.clear();
  return text;
}

void PictureTest::Update(int frames) {
  // A count of 0 or below runs no update.
  for (int i = 0; i < frames; ++i) globals_->PictureList.Update();
}

void PictureTest::ClearScreen() {
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_ClearScreen();
  // Blend arguments (0, 255) and brightness (255, 255, 255) are put back each time, so a setting
  // left by one draw does not carry into the next.
  Gfx_SetBlendMode(0, 255);
  Gfx_SetBright(255, 255, 255);
}

Game_PictureShowArgs At(int x, int y) {
  // Every other field keeps its default.
  Game_PictureShowArgs a;
  a.x = x;
  a.y = y;
  return a;
}

}  // namespace picturetest
