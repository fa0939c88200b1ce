// Golden images: a region of the headless back screen compared pixel for pixel with a
// committed PNG under tests/<folder>/golden/.
//
// To write the goldens anew after an intended drawing change, run the tests with
// PLAYER_UPDATE_GOLDEN=1 in the environment, look at every image, and commit them. On a
// mismatch the drawn image is written to <build folder>/golden_actual/<name>.png.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Compares [0, width) x [0, height) of the back screen with tests/<folder>/golden/<name>.png,
// or writes that golden when updating.
::testing::AssertionResult MatchesGolden(const std::string& folder, const std::string& name,
                                         int width, int height);

// The same for an image the test holds (a frame read from a file, a presented frame):
// `argb` is width x height pixels, row by row.
::testing::AssertionResult MatchesGoldenImage(const std::string& folder, const std::string& name,
                                              const std::vector<uint32_t>& argb, int width,
                                              int height);
