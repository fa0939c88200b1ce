// The global objects and the data floor's settings record: the live set's first part is the
// record that data/ and catalogue/ read, through every fresh set a test installs and back.
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "data/data_settings.h"
#include "game_globals.h"

TEST(GameGlobals, TheLiveSetIsTheDataFloorsRecordThroughFreshSetsAndBack) {
  Game_DataSettings* const outer = &G();  // built on first use, as start-up does first
  EXPECT_EQ(&DataSettings(), outer);
  {
    ScopedGlobals fresh;
    EXPECT_EQ(&DataSettings(), static_cast<Game_DataSettings*>(&*fresh));
    G().UiLanguage = 0;
    EXPECT_STREQ(LookupMessageUtf8("なし"), "なし");
    G().UiLanguage = 1;
    EXPECT_STREQ(LookupMessageUtf8("なし"), "No");
    DataSettings().DataPath = "/games/one/Data/";
    EXPECT_EQ(G().DataPath, "/games/one/Data/");
    {
      ScopedGlobals inner;
      EXPECT_EQ(DataSettings().DataPath, "");
      EXPECT_EQ(DataSettings().DataFolder, "Data/");
    }
    EXPECT_EQ(DataSettings().DataPath, "/games/one/Data/");
  }
  EXPECT_EQ(&DataSettings(), outer);
}
