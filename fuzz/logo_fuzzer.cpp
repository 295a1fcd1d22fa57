// zlgr2_a1.dat of any size and bytes: the intro either shows the file's first 64000 bytes as
// the logo (the run stops there), or stops with run-time error 100 when the file is shorter.
#include <vector>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "fuzz_machine.h"
#include "fuzz_support.h"
#include "graphics/graphics_state.h"
#include "screens/intro_screen.h"

using namespace tipsnake;

namespace {
struct LogoShown {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 70000) return -1;
  auto& folder = fuzzing::Scratch();
  static const bool archiveWritten = [&] {
    // A title picture for the intro to go on to: a black archive.
    const std::vector<std::uint8_t> archive(8 * kPictureBytes, 0);
    folder.Write(kPictureArchiveName, archive.data(), archive.size());
    return true;
  }();
  (void)archiveWritten;
  folder.Write(kLogoFileName, data, size);
  HeadlessScript script;
  script.Key(20000, Keystroke{13, 0x1C});
  HeadlessHost host(script);
  Machine& machine = fuzzing::FreshMachine(host, folder.path());
  bool logoChecked = false;
  host.onRetrace = [&](Ticks) {
    // The first ramp step that lights colour 255 comes while the logo is on the screen.
    if (logoChecked || machine.vga().Dac()[255].red != 1) return;
    logoChecked = true;
    const auto screen = machine.DisplayWindow().first(64000);
    FUZZ_REQUIRE(std::equal(screen.begin(), screen.end(), data));
    throw LogoShown{};  // the rest of the intro reads no more of the logo file
  };
  Graphics graphics;
  try {
    ShowIntro(machine, graphics);
  } catch (const LogoShown&) {
  } catch (const RunTimeError& e) {
    FUZZ_REQUIRE(e.code == kErrorDiskReadError && e.location == "ShowIntro");
    FUZZ_REQUIRE(size < 64000 && !logoChecked);
    return 0;
  }
  FUZZ_REQUIRE(size >= 64000 && logoChecked);
  return 0;
}
