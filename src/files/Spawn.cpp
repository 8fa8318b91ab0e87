/*
 * Starts external programs for the headless desktop without waiting for them, and names session
 * requests as text. spawnDetached converts the UTF-16 arguments to UTF-8 and sends the child's
 * standard streams to /dev/null. It moves the child to workDir when one is given and puts it in a
 * new session, then leaves a detached thread to reap it. The errno posix_spawn returns decides
 * between NotFound and Failed.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/NumText.h"
#include "files/Desktop.h"

extern char** environ;

namespace miqor {

// None and any value not listed give nullptr, so callers must check before using the text.
const char* sessionRequestName(SessionRequest r) {
    switch (r) {
        case SessionRequest::LogOff: return "logoff";
        case SessionRequest::ShutDown: return "shutdown";
        case SessionRequest::Reboot: return "reboot";
        case SessionRequest::PowerOff: return "poweroff";
        case SessionRequest::ForcedLogOff: return "forced-logoff";
        default: return nullptr;
    }
}

LaunchResult spawnDetached(const std::vector<std::u16string>& argv16, const std::u16string& workDir,
                           std::u16string& err) {
    // An empty argument list or empty program name is NotFound, and nothing is started.
    if (argv16.empty() || argv16[0].empty()) {
        err = u"プログラムがない";
        return LaunchResult::NotFound;
    }
    std::vector<std::string> args;
    for (auto& a : argv16) args.push_back(u8(a));
    std::vector<char*> av;
    // av points into args, so args must outlive the spawn call; the list ends with the null
    // pointer that exec requires.
    for (auto& a : args) av.push_back(a.data());
    av.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Nothing of ours is shared: the runner's output stays its JSON.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::string wd = u8(workDir);
    // An empty workDir leaves the child in the runner's current folder.
    if (!wd.empty()) posix_spawn_file_actions_addchdir_np(&fa, wd.c_str());
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    // POSIX_SPAWN_SETSID makes the child a session leader, outside the runner's terminal and
    // process group.
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // A name with a "/" is a path; a bare name is looked up in PATH.
    int rc = args[0].find('/') != std::string::npos ? posix_spawn(&pid, args[0].c_str(), &fa, &at, av.data(), environ)
                                                    : posix_spawnp(&pid, args[0].c_str(), &fa, &at, av.data(), environ);
    posix_spawnattr_destroy(&at);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn reports failure through its return value, not errno. ENOENT, ENOTDIR and EACCES
    // count as not found; anything else is Failed.
    if (rc != 0) {
        err = u16(std::strerror(rc));
        return (rc == ENOENT || rc == ENOTDIR || rc == EACCES) ? LaunchResult::NotFound : LaunchResult::Failed;
    }
    // Reap the child whenever it ends, so that it never lingers as a zombie.
    std::thread([pid] {
        int st = 0;
        // waitpid is retried only on EINTR; the thread ends once the child has been reaped.
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
    }).detach();
    return LaunchResult::Ok;
}

}  // namespace miqor
