#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Running an untrusted replay: the parent starts a child program with limits on its CPU time,
// memory, file size and processes and kills it at a wall-clock deadline; the child, once it has
// its scratch folder ready, locks itself down to that folder with no network.

// Built with AddressSanitizer (TIPSNAKE_ADDRESS_SANITIZER defined): RunLimited sets no
// RLIMIT_AS, LockDown runs the leak check (both below).
#if defined(__SANITIZE_ADDRESS__)
#define TIPSNAKE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIPSNAKE_ADDRESS_SANITIZER 1
#endif
#endif

namespace tipsnake::hall {

#ifdef TIPSNAKE_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct Limits {
  double cpuSeconds = 10;
  double wallSeconds = 20;
  std::size_t memoryBytes = 256u << 20;  // resident set; the address space too where it can be
  std::size_t fileBytes = 1u << 20;      // the largest file it may write
  std::size_t outputBytes = 64u << 10;   // what is read of its standard output
};

struct ChildResult {
  enum class Ending { kExited, kSignalled, kCpuLimit, kMemoryLimit, kWallLimit, kNotStarted };
  Ending ending = Ending::kNotStarted;
  int exitCode = 0;   // kExited
  int signal = 0;     // kSignalled; and the signal of any other ending by one
  std::string output; // its standard output, at most outputBytes
  std::string errors; // the end of its standard error, at most 4 KiB
};

// Runs argv[0] (a path) with `input` on its standard input. Returns when it has ended or was
// killed; never leaves a process behind.
//
// The child starts in a session (and process group) of its own with no other descriptor than
// its three pipes, limits on CPU seconds (RLIMIT_CPU, rounded up), file size, core files (none)
// and descriptors (64), and of its address space (RLIMIT_AS = memoryBytes) unless built with
// AddressSanitizer, whose shadow memory needs terabytes of address space. It dies with the
// thread that started it (PR_SET_PDEATHSIG). Of the environment it keeps only TMPDIR and the
// sanitizers' options, so no secret of the server reaches it.
// While it runs the calling thread feeds its input, reads its output and, every 20 ms, its
// resident set and CPU time from /proc; the whole group is killed with SIGKILL at the first
// limit it passes and reaped before RunLimited returns.
// How it ended:
//   kWallLimit    wallSeconds of the steady clock went by.
//   kMemoryLimit  its resident set passed memoryBytes (the watchdog: this holds under ASan too);
//                 or, with RLIMIT_AS in force, it died by SIGABRT (std::bad_alloc uncaught),
//                 SIGSEGV or SIGBUS when its peak resident set or the largest address space the
//                 watchdog saw was at least half of memoryBytes. An allocation fails only at
//                 the limit, and a program that grows to the limit passes half of it on the
//                 way; a lone request of more than half the limit in a small process is not
//                 told apart from a crash of its own and counts as kSignalled.
//   kCpuLimit     its CPU time reached cpuSeconds (the watchdog), or it died by SIGXCPU, or by a
//                 SIGKILL that was not ours with its CPU time at the rounded-up RLIMIT_CPU.
//   kSignalled    any other signal (SIGSYS: the seccomp filter of LockDown killed it; SIGXFSZ:
//                 a file past fileBytes).
//   kExited       it exited, with exitCode; an exit code is its own, whatever it ran out of.
//   kNotStarted   the pipes, fork or exec failed: `errors` says why.
// Several threads may call it at once. The process must leave the child to it: no SIGCHLD set
// to SIG_IGN and no wait for any child (waitpid(-1)) elsewhere.
ChildResult RunLimited(const std::vector<std::string>& argv, std::string_view input, const Limits& limits);

// In the child: from here on it can write only inside `scratch`, read nothing outside it, open
// no socket and start no process. False with `error` when a layer the kernel offers could not
// be put in place, or when the process has more than one thread (each layer would hold for
// the calling thread only) or cannot tell (no /proc). Nothing undoes it. `scratch` itself
// cannot be removed from inside: whoever made it removes it.
//
// The layers, each in place before the next:
//   1. No new privileges (PR_SET_NO_NEW_PRIVS): nothing it could still run gains any.
//   2. A network namespace of its own (no interface but a loopback that is down), in a user
//      namespace of its own where the kernel lets an unprivileged process make one; then no
//      capability left in any (capset). Where a container refuses new namespaces it carries on
//      without them: the other layers still hold.
//   3. Landlock, where the kernel has it: reading, writing, listing, creating, renaming and
//      removing only beneath `scratch`; no file executed, no device, fifo, socket or symbolic
//      link made; on ABI 4 and later no TCP bind or connect, on ABI 6 and later no signal to a
//      process outside and no abstract unix socket. Descriptors open before (its pipes) stay
//      usable. Rights newer than the ABIs known here are left to the kernel's defaults.
//   4. A seccomp filter of allowed system calls (sandbox_lockdown.cpp has the list): file
//      calls on descriptors and paths, memory, clocks, signals to itself, exit. Starting a
//      process or a thread, exec, ptrace, other processes' memory, sockets, namespaces,
//      mounts, modules, bpf, io_uring and the like kill the process (SIGSYS); any other call
//      (ioctl, chmod by path, fcntl's F_SETOWN among them) fails with EPERM.
// What stays open: the metadata of paths outside (stat), which Landlock does not govern.
// Without Landlock (an older kernel, or one booted without it) the filter still keeps it from
// processes, sockets and exec, but not from opening files its user may read or write: run the
// replaying worker as a user of its own there.
// In a sanitizer build the leak check is run here, at once, since at exit it would need the
// threads and ptrace that the filter forbids; leaks made after LockDown go unreported, and a
// report comes without symbols (module and offset: the symbolizer cannot be started).
bool LockDown(const std::filesystem::path& scratch, std::string* error);

// What LockDown could put in place on this kernel.
struct LockDownLayers {
  int landlockAbi = 0;         // 0: no Landlock
  bool ownNetwork = false;     // the network namespace of layer 2
};
bool LockDown(const std::filesystem::path& scratch, std::string* error, LockDownLayers* layers);

}  // namespace tipsnake::hall
