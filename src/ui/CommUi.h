// The serial line in the calculation window: the menu "通信 (&R)", its keys,
// the cipher input (Alt+Q), and the port and timers of the subsystem.
#pragma once
#include <QObject>
#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/QtCommHost.h"
#include "platform/QtSerialPort.h"

namespace miqor {

class Comm;
class FMain;
class Machine;

// The window's host: the standard open-file dialog.
class WindowCommHost : public QtCommHost {
public:
    explicit WindowCommHost(FMain& w) : w_(w) {}
    std::optional<std::string> openFile(const std::u16string& filter, const std::string& folder) override;

private:
    FMain& w_;
};

class CommUi : public QObject {
    Q_OBJECT
public:
    explicit CommUi(FMain& w);
    ~CommUi() override;
    Comm& comm() { return *comm_; }

private:
    void guarded(const std::function<void()>& op);
    void openCipherInput();
    void showCipherHelp(const std::vector<std::u16string>& lines);

    FMain& w_;
    Machine& m_;
    QtSerialPort port_;
    WindowCommHost host_;
    std::unique_ptr<Comm> comm_;
    QPointer<QDialog> help_;
};

// "All ( *.* )|*.*|TXT|*.Txt|" as a Qt filter list.
QString qtFileFilter(const std::u16string& filter);

}  // namespace miqor
