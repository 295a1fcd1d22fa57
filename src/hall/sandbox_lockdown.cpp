// LockDown: the replaying child's layers, in the order sandbox.h gives them.
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "hall/sandbox.h"

#ifdef TIPSNAKE_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace tipsnake::hall {
namespace {

bool Failed(std::string* error, const char* what) {
  if (error) *error = std::string(what) + ": " + std::strerror(errno);
  return false;
}

// The threads of this process (0: unknown). Landlock and seccomp restrict the calling thread
// (and what it starts) only; unshare refuses a user namespace to a process of several threads.
int Threads() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int n = 3; fields >> field; ++n) {
    if (n == 20) return std::atoi(field.c_str());  // num_threads
  }
  return 0;
}

// ---- namespaces and capabilities ----

// A network namespace of its own, inside a user namespace of its own where the kernel lets an
// unprivileged process make one; then no capability in any of them.
bool EnterOwnNamespaces() {
  const bool own = ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 || ::unshare(CLONE_NEWNET) == 0;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  ::syscall(SYS_capset, &header, none);
  return own;
}

// ---- Landlock ----

// The access rights by the ABI that brought them (linux/landlock.h; the installed header may
// be older than the kernel).
constexpr std::uint64_t kFsAbi1 = (1ULL << 13) - 1;  // EXECUTE to MAKE_SYM
constexpr std::uint64_t kFsRefer = 1ULL << 13;       // ABI 2
constexpr std::uint64_t kFsTruncate = 1ULL << 14;    // ABI 3
constexpr std::uint64_t kFsIoctlDev = 1ULL << 15;    // ABI 5
constexpr std::uint64_t kNetTcp = 3;                 // ABI 4: BIND_TCP, CONNECT_TCP
constexpr std::uint64_t kScopes = 3;                 // ABI 6: ABSTRACT_UNIX_SOCKET, SIGNAL
// What the child may do beneath its scratch folder: read, write, list, make directories and
// regular files, remove and rename them.
constexpr std::uint64_t kInScratch = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                     LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                     LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_DIR |
                                     LANDLOCK_ACCESS_FS_MAKE_REG | kFsRefer | kFsTruncate;

// struct landlock_ruleset_attr as of ABI 6; older kernels are given only the fields they know.
struct RulesetAttr {
  std::uint64_t handledFs = 0;
  std::uint64_t handledNet = 0;
  std::uint64_t scoped = 0;
};

int LandlockAbi() {
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi > 0 ? static_cast<int>(abi) : 0;
}

bool RestrictToScratch(const std::filesystem::path& scratch, int abi, std::string* error) {
  RulesetAttr attr;
  attr.handledFs = kFsAbi1 | (abi >= 2 ? kFsRefer : 0) | (abi >= 3 ? kFsTruncate : 0) | (abi >= 5 ? kFsIoctlDev : 0);
  std::size_t size = sizeof attr.handledFs;
  if (abi >= 4) {
    attr.handledNet = kNetTcp;
    size += sizeof attr.handledNet;
  }
  if (abi >= 6) {
    attr.scoped = kScopes;
    size += sizeof attr.scoped;
  }
  const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, size, 0));
  if (ruleset < 0) return Failed(error, "landlock_create_ruleset");
  const int folder = ::open(scratch.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    ::close(ruleset);
    return Failed(error, ("cannot open " + scratch.string()).c_str());
  }
  landlock_path_beneath_attr beneath{};
  beneath.allowed_access = kInScratch & attr.handledFs;
  beneath.parent_fd = folder;
  const bool added = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
  const int addError = errno;
  ::close(folder);
  if (!added) {
    ::close(ruleset);
    errno = addError;
    return Failed(error, "landlock_add_rule");
  }
  const bool restricted = ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  const int restrictError = errno;
  ::close(ruleset);
  errno = restrictError;
  return restricted || Failed(error, "landlock_restrict_self");
}

// ---- seccomp ----

// The calls the replay, the C++ run-time and the sanitizers make once the child is locked
// down. Files by descriptor and by path (Landlock decides which paths), memory, clocks, futex,
// its own signals, exit.
constexpr const char* kAllowed[] = {
    "read", "write", "readv", "writev", "pread64", "pwrite64", "lseek", "close", "fstat", "newfstatat",
    "statx", "stat", "lstat", "access", "faccessat", "faccessat2", "getdents64", "dup", "dup2",
    "dup3", "fchmod", "ftruncate", "fsync", "fdatasync", "openat", "open", "mkdir", "mkdirat", "rmdir", "unlink",
    "unlinkat", "rename", "renameat", "renameat2", "getcwd", "brk", "mmap",
    "munmap", "mremap", "madvise", "mprotect", "clock_gettime", "clock_getres", "clock_nanosleep",
    "nanosleep", "gettimeofday", "time", "futex", "rt_sigaction", "rt_sigprocmask", "rt_sigreturn",
    "sigaltstack", "getpid", "getppid", "gettid", "getrusage", "sched_yield", "sched_getaffinity", "getrandom",
    "exit", "exit_group", "restart_syscall",
    // The sanitizers ask whether memory is readable by writing it into a pipe of their own.
    "pipe2",
};

// The calls that only an attack makes: the process is killed on the spot.
constexpr const char* kKilling[] = {
    "execve", "execveat", "fork", "vfork", "clone", "clone3", "ptrace", "process_vm_readv",
    "process_vm_writev", "process_madvise", "pidfd_open", "pidfd_getfd", "pidfd_send_signal", "socket",
    "socketpair", "connect", "bind", "listen", "accept", "accept4", "sendto", "sendmsg", "sendmmsg",
    "recvfrom", "recvmsg", "recvmmsg", "unshare", "setns", "mount", "umount2", "pivot_root", "chroot",
    "open_tree", "move_mount", "fsopen", "fsconfig", "fsmount", "fspick", "mount_setattr", "init_module",
    "finit_module", "delete_module", "kexec_load", "kexec_file_load", "bpf", "perf_event_open",
    "userfaultfd", "keyctl", "add_key", "request_key", "io_uring_setup", "io_uring_enter",
    "io_uring_register", "name_to_handle_at", "open_by_handle_at", "personality", "iopl", "ioperm",
    "kcmp", "reboot", "swapon", "swapoff",
};

class Filter {
 public:
  Filter() : context_(::seccomp_init(SCMP_ACT_ERRNO(EPERM))) {}
  ~Filter() { ::seccomp_release(context_); }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  bool Add(std::uint32_t action, const char* name, unsigned count = 0, const scmp_arg_cmp* compare = nullptr) {
    const int call = ::seccomp_syscall_resolve_name(name);
    if (call == __NR_SCMP_ERROR) return true;  // not a call of this machine
    return ::seccomp_rule_add_array(context_, action, call, count, compare) == 0;
  }
  bool Load() { return ::seccomp_load(context_) == 0; }
  bool ok() const { return context_ != nullptr; }

 private:
  scmp_filter_ctx context_;
};

// Argument `arg` of the call equals `value`.
scmp_arg_cmp Equals(unsigned arg, scmp_datum_t value) { return scmp_arg_cmp{arg, SCMP_CMP_EQ, value, 0}; }

bool LoadFilter(std::string* error) {
  Filter filter;
  if (!filter.ok()) return Failed(error, "seccomp_init");
  bool added = true;
  for (const char* name : kAllowed) added = filter.Add(SCMP_ACT_ALLOW, name) && added;
  for (const char* name : kKilling) added = filter.Add(SCMP_ACT_KILL_PROCESS, name) && added;
  // Signals to itself only (abort raises SIGABRT).
  const auto self = static_cast<scmp_datum_t>(::getpid());
  const scmp_arg_cmp toSelf[] = {Equals(0, self)};
  added = filter.Add(SCMP_ACT_ALLOW, "kill", 1, toSelf) && added;
  added = filter.Add(SCMP_ACT_ALLOW, "tgkill", 1, toSelf) && added;
  // Its own limits may be read (the sanitizers do), not changed.
  const scmp_arg_cmp ownReadOnly[] = {Equals(0, 0), Equals(2, 0)};
  added = filter.Add(SCMP_ACT_ALLOW, "prlimit64", 2, ownReadOnly) && added;
  // Descriptor flags and locks; not F_SETOWN or F_SETSIG, whose SIGIO could reach another process.
  for (const int command : {F_DUPFD, F_DUPFD_CLOEXEC, F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_GETLK, F_SETLK, F_SETLKW,
                            F_OFD_GETLK, F_OFD_SETLK, F_OFD_SETLKW}) {
    const scmp_arg_cmp safe[] = {Equals(1, static_cast<scmp_datum_t>(command))};
    added = filter.Add(SCMP_ACT_ALLOW, "fcntl", 1, safe) && added;
  }
  added = filter.Add(SCMP_ACT_ALLOW, "getrlimit") && added;
  if (!added) {
    errno = EINVAL;
    return Failed(error, "seccomp_rule_add");
  }
  return filter.Load() || Failed(error, "seccomp_load");
}

}  // namespace

bool LockDown(const std::filesystem::path& scratch, std::string* error) { return LockDown(scratch, error, nullptr); }

bool LockDown(const std::filesystem::path& scratch, std::string* error, LockDownLayers* layers) {
  if (const int threads = Threads(); threads != 1) {
    if (error) {
      *error = threads == 0 ? "cannot count the threads of this process (/proc/self/stat)"
                            : "the process has " + std::to_string(threads) + " threads: the layers would hold for one";
    }
    return false;
  }
#ifdef TIPSNAKE_ADDRESS_SANITIZER
  __lsan_do_leak_check();
#endif
  LockDownLayers got;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Failed(error, "PR_SET_NO_NEW_PRIVS");
  got.ownNetwork = EnterOwnNamespaces();
  got.landlockAbi = LandlockAbi();
  if (got.landlockAbi > 0 && !RestrictToScratch(scratch, got.landlockAbi, error)) return false;
  if (!LoadFilter(error)) return false;
  if (layers) *layers = got;
  return true;
}

}  // namespace tipsnake::hall
