// What the communication subsystem needs from the window around it: the
// poll and release timers, blocking pauses that serve the user interface,
// the open-file dialog, the work folder, and the neighbours that received
// data is handed to (binary memory 0, pictures, media). The window
// implements it in ui/, the runner and the tests have their own.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace miqor {

class CommHost {
public:
    virtual ~CommHost() = default;

    // Timer1 (receive poll) and the halt-release timer; the owner calls
    // Comm::Timer1Tick / Comm::Timer2Tick.
    virtual void setTimer1(bool on, int intervalMs) = 0;
    virtual void setTimer2(bool on, int intervalMs) = 0;
    // Milliseconds, and a pause that keeps serving the user interface.
    virtual double now() const = 0;
    virtual void pause(int ms) = 0;

    // The open-file dialog: a path, or nothing when cancelled.
    virtual std::optional<std::string> openFile(const std::u16string& filter, const std::string& folder) = 0;
    // The folder for work files and received files (created, mode 0700);
    // empty when it cannot be made. folderSetting is the setting TmpDr
    // (empty: the data home's folder), kept current by the subsystem.
    virtual std::string workFolder() = 0;
    std::string folderSetting;

    // Neighbours of received data, set by whoever builds the objects;
    // false when the service is absent.
    std::function<bool(int n, std::string& bytes, std::u16string& name)> getBinary;
    std::function<bool(int n, const std::string& bytes, const std::u16string& name)> putBinary;
    // Binary memory n without a copy (nullptr when absent or not offered);
    // valid while the memory is left alone.
    std::function<const std::string*(int n, std::u16string& name)> viewBinary;
    // The graph area ("P") or the additional picture ("p") as a bitmap file.
    std::function<bool(bool additional, std::string& bytes)> getPicture;
    std::function<void(const std::string&path)> onPicture, onMedia;
    // The cipher input was opened: switch to the picture layout.
    std::function<void()> onCipherLayout;
    // The cipher help was printed; a window that cannot show all of it on
    // the graph area shows it where it can be read whole.
    std::function<void(const std::vector<std::u16string>& lines)> onCipherHelp;

    virtual bool binaryMemory(int n, std::string& bytes, std::u16string& name) {
        return getBinary && getBinary(n, bytes, name);
    }
    virtual const std::string* binaryMemoryView(int n, std::u16string& name) {
        return viewBinary ? viewBinary(n, name) : nullptr;
    }
    virtual bool setBinaryMemory(int n, const std::string& bytes, const std::u16string& name) {
        return putBinary && putBinary(n, bytes, name);
    }
    virtual bool pictureBitmap(bool additional, std::string& bytes) {
        return getPicture && getPicture(additional, bytes);
    }
    virtual void showPicture(const std::string& path) {
        if (onPicture) onPicture(path);
    }
    virtual void playMedia(const std::string& path) {
        if (onMedia) onMedia(path);
    }
    virtual void cipherLayout() {
        if (onCipherLayout) onCipherLayout();
    }
    virtual void cipherHelp(const std::vector<std::u16string>& lines) {
        if (onCipherHelp) onCipherHelp(lines);
    }
};

}  // namespace miqor
