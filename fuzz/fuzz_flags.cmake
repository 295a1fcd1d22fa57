# The fuzz configuration: every library is built with ASan and UBSan and libFuzzer's coverage
# instrumentation; fuzz/CMakeLists.txt links the targets with libFuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TIPSNAKE_BUILD_FUZZERS needs clang (libFuzzer): configure with CC=clang CXX=clang++")
endif()
# -O0 builds in half the time, but the kit's targets then take half a minute per input.
set(TIPSNAKE_FUZZ_OPTIMIZATION "-O1" CACHE STRING "Optimization of the fuzz build")
set(TIPSNAKE_FUZZ_SANITIZERS "-fsanitize=address,undefined -fno-sanitize-recover=undefined")
set(tipsnake_fuzz_flags
  "-fsanitize=fuzzer-no-link ${TIPSNAKE_FUZZ_SANITIZERS} -fno-omit-frame-pointer -gline-tables-only ${TIPSNAKE_FUZZ_OPTIMIZATION}")
string(APPEND CMAKE_C_FLAGS " ${tipsnake_fuzz_flags}")
string(APPEND CMAKE_CXX_FLAGS " ${tipsnake_fuzz_flags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${TIPSNAKE_FUZZ_SANITIZERS}")
