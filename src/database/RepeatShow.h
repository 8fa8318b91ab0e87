// Files named in grid cells: how a cell's value is read, what kind of file
// it names, the input line of the repeat show, and the port through which
// the window shows, plays and waits (the clock is the port's, so the
// sequence runs the same on a simulated clock).
#pragma once
#include <string>
#include <vector>

namespace miqor::db {

// The input line "end row, passes, seconds, mode" (default "3,3,3,t").
struct RepeatInput {
    int endRow = 1;
    bool keepEnd = false;  // empty end row: the end row last used stays
    bool lastRow = false;  // "0": the grid's last row
    int passes = 1;
    int ms = 3000;
    char16_t mode = u't';  // t, e, T, E
};
// False with the message ("t or e or T or E を選択") when the mode is not one
// of the four.
bool parseRepeatInput(const std::u16string& text, RepeatInput& in, std::u16string& err);

// What a named file is shown as.
enum class ShowKind { Text, Ini, Picture, Sound, Video, Other };
// Sounds (WAV, WMA, MPA) play inside the program; videos and the other
// sound kinds (MP3, MP4, MPG, AVI) only through the external program.
ShowKind showKindOf(const std::u16string& path);

// The media program's command line: MdPyP read once into words (blanks
// separate, double quotes group), the path appended as one argument.
std::vector<std::u16string> playerCommand(const std::u16string& mdPyP, const std::u16string& path);

// What the window needs from its host to show the files and to wait.
class ShowPort {
public:
    virtual ~ShowPort() = default;
    // Opens a text into the main text box; `runNative`: then runs it with
    // the native engine. False with a message when it could not.
    virtual bool openText(const std::u16string& path, bool runNative, std::u16string& err) = 0;
    virtual bool showPicture(const std::u16string& path, std::u16string& err) = 0;
    // Plays a sound inside the program; `wait`: returns when it has ended
    // (or the cancel flag was set meanwhile).
    virtual bool playSound(const std::u16string& path, bool wait, std::u16string& err) = 0;
    virtual void stopSound(const std::u16string& path) = 0;
    // Starts the external media program; a process id, or -1 with a message.
    virtual long startPlayer(const std::vector<std::u16string>& argv, std::u16string& err) = 0;
    virtual bool running(long pid) = 0;
    // The clock (ms) and a pause that lets the windows' events run.
    virtual double nowMs() = 0;
    virtual void sleepMs(int ms) = 0;
    // The calculation window to its normal size and in front, the database
    // window minimised (the repeat show runs so).
    virtual void showMainWindow() {}
    // The layout (0..5) a cell's "n#" names for the calculation window.
    virtual void layout(int n) { (void)n; }
    // Binary memories 0 to 3: bytes and name (false: it holds no data),
    // recording into one, and its display inside the program or through
    // the media program.
    virtual bool getBinary(int n, std::string& bytes, std::u16string& name) {
        (void)n;
        (void)bytes;
        (void)name;
        return false;
    }
    virtual void setBinary(int n, const std::string& bytes, const std::u16string& name) {
        (void)n;
        (void)bytes;
        (void)name;
    }
    virtual void showBinary(int n, bool external) {
        (void)n;
        (void)external;
    }
};

}  // namespace miqor::db
