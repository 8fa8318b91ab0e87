// The desktop services that programs and the File menu call on: starting
// another program, opening a document with the desktop's opener, ending the
// session, ending this program. The window implements it on Qt and D-Bus;
// the headless runner starts programs but only records the rest.
#pragma once
#include <string>
#include <vector>

namespace miqor {

enum class SessionRequest { None, LogOff, ShutDown, Reboot, PowerOff, ForcedLogOff };
const char* sessionRequestName(SessionRequest r);  // "logoff", ... (null for None)

enum class LaunchResult { Ok, NotFound, Failed };

class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts argv[0] with the other arguments, detached, in workDir (empty:
    // the current one). layout: 0 normal, 1 minimised, 2..4 maximised (a
    // hint the desktop may ignore).
    virtual LaunchResult launch(const std::vector<std::u16string>& argv, const std::u16string& workDir, int layout,
                                std::u16string& err) = 0;
    // Asks the desktop to end the session. False with a message when it
    // did not (the user answered No, or the service refused).
    virtual bool endSession(SessionRequest r, std::u16string& err) = 0;
    // The program ends (as the File menu's exit).
    virtual void quit() = 0;
};

// Starts a program detached (its own session, standard input and output
// on /dev/null), never through a shell. NotFound when the program does not exist.
LaunchResult spawnDetached(const std::vector<std::u16string>& argv, const std::u16string& workDir, std::u16string& err);

}  // namespace miqor
