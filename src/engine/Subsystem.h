// The port between the language and the subsystems around it (settings,
// timers, files, search, communication, database, printing, pictures,
// media). Each subsystem is a class in its own folder that owns its state
// and overrides the calls it serves; the machine asks the registered
// subsystems in order until one answers. A subsystem never adds members to
// Machine: what it needs to remember, it keeps itself.
//
// Every call runs on the one user-interface thread, inside the step loop or
// a menu handler. A failing operation fills the error record through
// Machine::Err and returns; nothing is thrown across this port.
#pragma once
#include <string>
#include <vector>

namespace miqor {

class Machine;
struct BitmapInfo;

class Subsystem {
public:
    virtual ~Subsystem() = default;

    // ---- the language ---------------------------------------------------
    // A "%" control word, as read after the "%" (for example u"JFL5Tx",
    // u"CR", u"TdOF"). True when the word is this subsystem's; it then has
    // done the command or reported its error.
    virtual bool control(Machine& m, const std::u16string& word) {
        (void)m;
        (void)word;
        return false;
    }
    // A "#" temporary setting: the name as read, the value text after it.
    virtual bool tempSetting(Machine& m, const std::u16string& name, const std::u16string& value) {
        (void)m;
        (void)name;
        (void)value;
        return false;
    }
    // A step-loop command letter that this subsystem owns ('T', '$', 'J',
    // 'j', 'U'), with PgPt on the letter. True when it carried it out.
    virtual bool command(Machine& m, char16_t letter) {
        (void)m;
        (void)letter;
        return false;
    }
    // An "@" show-as letter that needs this subsystem (for example the
    // window layout number).
    virtual bool showAs(Machine& m, char16_t letter, double& value) {
        (void)m;
        (void)letter;
        (void)value;
        return false;
    }

    // "P" with a destination: hand the recorded data ClcDt to it (file,
    // line, database). True when this subsystem owns the destination.
    virtual bool sendCalcData(Machine& m, const std::u16string& dest) {
        (void)m;
        (void)dest;
        return false;
    }
    // Bitmap header of a loaded picture (modes 11, 20, 21). True when this
    // subsystem holds pictures; ok then tells whether it could read one
    // (err says why not).
    virtual bool pictureInfo(Machine& m, int mode, BitmapInfo& bi, std::u16string& err, bool& ok) {
        (void)m;
        (void)mode;
        (void)bi;
        (void)err;
        (void)ok;
        return false;
    }

    // ---- the native engine ------------------------------------------------
    // F12 path: start or resume the program in the native engine. True when
    // this subsystem is the native engine.
    virtual bool startNative(Machine& m) {
        (void)m;
        return false;
    }
    // The program text was taken again after an edit during a halt.
    virtual void programReread(Machine& m) { (void)m; }
    // "@D": the engine's version text, when this subsystem runs the program.
    virtual bool engineVersion(Machine& m, std::u16string& text) {
        (void)m;
        (void)text;
        return false;
    }

    // ---- events of the run ----------------------------------------------
    virtual void runStarted(Machine& m) { (void)m; }        // after the run state was reset
    virtual void runEnded(Machine& m) { (void)m; }          // normal end, after the summary
    virtual void saveRecordedData(Machine& m) { (void)m; }  // long run ended with data recorded (j/J)
    virtual void errorReported(Machine& m) { (void)m; }     // the error report: timers off, lines and files closed
    virtual void stopped(Machine& m) { (void)m; }         // the run was switched off (stop key, step limit, %-command)
    virtual void forcedStop(Machine& m) { (void)m; }      // Ctrl+Alt+Space, before the run ends: lines off
    virtual void reloadSettings(Machine& m) { (void)m; }  // settings back to their initial copies
    virtual void settingsFileReloaded(Machine& m) { (void)m; }  // Ctrl+N read the settings file again
    virtual void resetPictures(Machine& m) { (void)m; }   // the settings' picture reset (loading)
    virtual void shutdown(Machine& m) { (void)m; }        // the program ends
    virtual void mainTextShown(Machine& m, bool newText) {
        (void)m;
        (void)newText;
    }  // a page or a new text in TFX
    virtual void settingChanged(Machine& m, const std::u16string& key) {
        (void)m;
        (void)key;
    }  // "#" or a menu changed a current copy
    virtual bool timerHolds(const Machine& m) const {
        (void)m;
        return false;
    }                                              // the countdown timer is switched on
    virtual void halting(Machine& m) { (void)m; }  // a halt is entered (HLTON set)
    virtual bool releasing(Machine& m) {
        (void)m;
        return false;
    }  // a halt is released; true: a timer resumes it

    // ---- headless state -------------------------------------------------
    // miqor-run's JSON: appends ,"key":value pairs of the keys this
    // subsystem owns (null when it was not used).
    virtual void json(std::string& out) const { (void)out; }
};

// The registered subsystems, in the order they are asked. Not owned.
class Subsystems {
public:
    void add(Subsystem* s) { list_.push_back(s); }
    void remove(Subsystem* s) {
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if (*it == s) {
                list_.erase(it);
                return;
            }
    }
    template <class T> T* find() const {
        for (Subsystem* s : list_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }
    bool control(Machine& m, const std::u16string& word) const {
        for (Subsystem* s : list_)
            if (s->control(m, word)) return true;
        return false;
    }
    bool tempSetting(Machine& m, const std::u16string& name, const std::u16string& value) const {
        for (Subsystem* s : list_)
            if (s->tempSetting(m, name, value)) return true;
        return false;
    }
    bool command(Machine& m, char16_t letter) const {
        for (Subsystem* s : list_)
            if (s->command(m, letter)) return true;
        return false;
    }
    bool showAs(Machine& m, char16_t letter, double& value) const {
        for (Subsystem* s : list_)
            if (s->showAs(m, letter, value)) return true;
        return false;
    }
    bool sendCalcData(Machine& m, const std::u16string& dest) const {
        for (Subsystem* s : list_)
            if (s->sendCalcData(m, dest)) return true;
        return false;
    }
    bool pictureInfo(Machine& m, int mode, BitmapInfo& bi, std::u16string& err) const {
        bool ok = false;
        for (Subsystem* s : list_)
            if (s->pictureInfo(m, mode, bi, err, ok)) return ok;
        return false;
    }
    bool startNative(Machine& m) const {
        for (Subsystem* s : list_)
            if (s->startNative(m)) return true;
        return false;
    }
    void programReread(Machine& m) const {
        for (Subsystem* s : list_) s->programReread(m);
    }
    bool engineVersion(Machine& m, std::u16string& text) const {
        for (Subsystem* s : list_)
            if (s->engineVersion(m, text)) return true;
        return false;
    }
    void runStarted(Machine& m) const {
        for (Subsystem* s : list_) s->runStarted(m);
    }
    void runEnded(Machine& m) const {
        for (Subsystem* s : list_) s->runEnded(m);
    }
    void errorReported(Machine& m) const {
        for (Subsystem* s : list_) s->errorReported(m);
    }
    void stopped(Machine& m) const {
        for (Subsystem* s : list_) s->stopped(m);
    }
    void saveRecordedData(Machine& m) const {
        for (Subsystem* s : list_) s->saveRecordedData(m);
    }
    void forcedStop(Machine& m) const {
        for (Subsystem* s : list_) s->forcedStop(m);
    }
    void reloadSettings(Machine& m) const {
        for (Subsystem* s : list_) s->reloadSettings(m);
    }
    void settingsFileReloaded(Machine& m) const {
        for (Subsystem* s : list_) s->settingsFileReloaded(m);
    }
    void resetPictures(Machine& m) const {
        for (Subsystem* s : list_) s->resetPictures(m);
    }
    void shutdown(Machine& m) const {
        for (Subsystem* s : list_) s->shutdown(m);
    }
    void mainTextShown(Machine& m, bool newText) const {
        for (Subsystem* s : list_) s->mainTextShown(m, newText);
    }
    void settingChanged(Machine& m, const std::u16string& key) const {
        for (Subsystem* s : list_) s->settingChanged(m, key);
    }
    bool timerHolds(const Machine& m) const {
        for (Subsystem* s : list_)
            if (s->timerHolds(m)) return true;
        return false;
    }
    void halting(Machine& m) const {
        for (Subsystem* s : list_) s->halting(m);
    }
    bool releasing(Machine& m) const {
        for (Subsystem* s : list_)
            if (s->releasing(m)) return true;
        return false;
    }
    void json(std::string& out) const {
        for (Subsystem* s : list_) s->json(out);
    }

private:
    std::vector<Subsystem*> list_;
};

}  // namespace miqor
