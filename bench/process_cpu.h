#pragma once
#include <time.h>

#include <chrono>
#include <thread>

// The CPU time of the whole process, for the sound outputs' measuring programs.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU time of the whole process over `seconds` of wall time, in per cent of one core.
inline double CpuPercentOver(double seconds) {
  const double before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return 100.0 * (ProcessCpuSeconds() - before) / seconds;
}
