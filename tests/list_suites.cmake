# Run by the build after a test executable is linked: lists its tests and writes a ctest file
# with one ctest test per GoogleTest suite (run as --gtest_filter=Suite.*).
# usage: cmake -D EXE=... -D FOLDER=... -D OUT=... -D WORKDIR=... -P list_suites.cmake
set(ENV{PLAYER_DEVICE} headless)
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite line starts in the first column and ends with '.', before any "  # TypeParam" note.
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([=[${FOLDER}:${suite}]=] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([=[${FOLDER}:${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] "
      "ENVIRONMENT \"PLAYER_DEVICE=headless;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy\")\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
