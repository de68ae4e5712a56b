# The native32 configuration: every fuzz target's entry point linked with a small replay main
# (fuzz/replay_main.cpp, no libFuzzer), and one ctest test each that replays the target's seeds
# (fuzz/seeds/NAME), saved crash inputs (fuzz/regressions/NAME) and, when the fuzz build has made
# them, corpora (build/fuzz/ctest-corpus/NAME of ctest, build/fuzz/corpus/NAME of scripts/fuzz.sh) as 32-bit programs
# (directly or under qemu-i386, cmake/i386-runner.cmake), where every size computation has the product's 32 bits.
wallvane_glob(_wallvane_replay_sources "fuzz/*_fuzz.cpp")
add_custom_target(fuzz_replay)
foreach(source IN LISTS _wallvane_replay_sources)
  get_filename_component(target ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${target})
  add_executable(replay_${name} ${source} fuzz/replay_main.cpp)
  target_include_directories(replay_${name} PRIVATE fuzz)
  target_compile_options(replay_${name} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(replay_${name} PRIVATE wallvane_fakes wallvane_core)
  add_dependencies(fuzz_replay replay_${name})
  add_test(NAME fuzz_replay_${name}
    COMMAND replay_${name}
            ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${name}
            ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${name}
            ${CMAKE_CURRENT_SOURCE_DIR}/build/fuzz/ctest-corpus/${name}
            ${CMAKE_CURRENT_SOURCE_DIR}/build/fuzz/corpus/${name})
  set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 600)
endforeach()
