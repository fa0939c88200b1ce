#include "platform/shared_library.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {

// zlib is loaded by the process already and stands in for any optional library: the
// version it reports through the looked-up function must be the one its header names.
TEST(SharedLibraryTest, OpensTheFirstNameThatLoadsAndBindsByTheHeadersType) {
  Sys_SharedLibrary zlib({"libnot-a-library.so.9", "libz.so.1"});
  ASSERT_TRUE(zlib) << zlib.Error();
  EXPECT_EQ(zlib.Name(), "libz.so.1");
  decltype(&zlibVersion) version = nullptr;
  ASSERT_TRUE(zlib.Bind("zlibVersion", version));
  EXPECT_STREQ(version(), ZLIB_VERSION);

  decltype(&zlibVersion) missing = &zlibVersion;
  EXPECT_FALSE(zlib.Bind("no_such_function_here", missing));
  EXPECT_EQ(missing, nullptr);
  EXPECT_NE(zlib.Error().find("no_such_function_here"), std::string::npos);
}

// A table is bound whole: every name that exists is found, and the first that does not is
// the one reported, whatever follows it.
TEST(SharedLibraryTest, TheBinderFindsEveryFunctionAndNamesTheFirstMissing) {
  Sys_SharedLibrary zlib({"libz.so.1"});
  ASSERT_TRUE(zlib) << zlib.Error();
  decltype(&zlibVersion) version = nullptr;
  decltype(&crc32) crc = nullptr;
  decltype(&zlibVersion) first = &zlibVersion;
  decltype(&zlibVersion) second = &zlibVersion;

  Sys_SymbolBinder whole;
  whole(zlib, "zlibVersion", version);
  whole(zlib, "crc32", crc);
  EXPECT_TRUE(whole.Ok());
  EXPECT_TRUE(whole.Error().empty());
  EXPECT_STREQ(version(), ZLIB_VERSION);
  EXPECT_NE(crc, nullptr);

  Sys_SymbolBinder gap;
  gap(zlib, "no_such_first", first);
  gap(zlib, "no_such_second", second);
  gap(zlib, "zlibVersion", version);
  EXPECT_FALSE(gap.Ok());
  EXPECT_NE(gap.Error().find("no_such_first"), std::string::npos) << gap.Error();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(version, nullptr);
}

TEST(SharedLibraryTest, MissingAndBlockedNamesLeaveItEmptyWithTheReasons) {
  Sys_SharedLibrary missing({"libnot-a-library.so.9"});
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.Error().find("libnot-a-library.so.9"), std::string::npos);
  decltype(&zlibVersion) version = &zlibVersion;
  EXPECT_FALSE(missing.Bind("zlibVersion", version));
  EXPECT_EQ(version, nullptr);

  Sys_BlockSharedLibraryForTests("libz.so.1", true);
  Sys_SharedLibrary blocked({"libz.so.1"});
  Sys_BlockSharedLibraryForTests("libz.so.1", false);
  EXPECT_FALSE(blocked);
  EXPECT_EQ(blocked.Error(), "libz.so.1: blocked for a test");
  EXPECT_TRUE(Sys_SharedLibrary({"libz.so.1"}));

  // Moving hands the one handle on.
  Sys_SharedLibrary from({"libz.so.1"});
  Sys_SharedLibrary to(std::move(from));
  EXPECT_FALSE(from);
  EXPECT_TRUE(to);
}

}  // namespace
