// The print window: margins, header and footer, columns and paper, and the
// job buttons Start, Text, Line, End and Cancel over the print subsystem.
#pragma once
#include <QWidget>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QPrinter;

namespace miqor {

class FMain;
class Print;
class PrintDevice;

class FPrnt : public QWidget {
    Q_OBJECT
public:
    explicit FPrnt(FMain& w);
    ~FPrnt() override;
    Print& print() { return *print_; }
    // FlPrntTrSt: load when needed and show.
    void PrntTrSt();
    QPushButton* button(const char* name) const;
    QLineEdit* box(const char* name) const;
    QLabel* label(const char* name) const;
    void setDevice(std::unique_ptr<PrintDevice> d);  // for tests: another printer

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void takeBoxes();   // boxes into the working values
    void showValues();  // working values into boxes and labels
    void sync();        // message, page count, button pattern
    void source();      // the text to print and its name, the line at the caret
    void BPrntrSlct();
    FMain& w_;
    std::unique_ptr<Print> print_;
    std::unique_ptr<PrintDevice> device_;
    std::map<std::string, QLineEdit*> boxes_;
    std::map<std::string, QLabel*> labels_;
    std::map<std::string, QPushButton*> buttons_;
};

}  // namespace miqor
