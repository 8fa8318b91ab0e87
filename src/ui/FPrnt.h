// The print window "印刷": margins, header and footer, columns and paper,
// driver settings, the job buttons and the preview, over the print
// subsystem. The window only shows the subsystem's state and passes clicks,
// keys and the pointer's hints on to it.
#pragma once
#include <QElapsedTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;

namespace miqor {

class FMain;
class Print;
class PrintDevice;
class PrintPictures;

class FPrnt : public QWidget {
public:
    explicit FPrnt(FMain& w);
    ~FPrnt() override;
    Print& print() { return *print_; }
    // FlPrntTrSt: load when needed and show; FlPrntWndwShw: show again.
    void PrntTrSt();
    void FlPrntWndwShw();
    QPushButton* button(const char* name) const;
    QLineEdit* box(const char* name) const;
    QLabel* label(const char* name) const;
    void setDevice(std::unique_ptr<PrintDevice> d);  // another printer (tests)
    // Runs an operation of the subsystem by name with the boxes taken first
    // and the window brought up to date after.
    void run(const std::string& op, const std::string& arg = std::string());
    // Answers the next Yes/No question itself (tests); 0 asks the user.
    int answer = 0;               // 1 Yes, 2 No
    QWidget* previewBox() const;  // the page shown in the calculation window

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void pull();    // box texts into the subsystem
    void sync();    // the subsystem's state into boxes, labels and buttons
    void source();  // the text to print and its name, the line at the caret
    bool windowKey(QKeyEvent* e);
    void BPrntrSlct();
    void BPrntJobPrvw();
    void LPrvwBkClrSet();
    void placeWindow();  // centred over the main window, above its bottom
    FMain& w_;
    std::unique_ptr<Print> print_;
    std::unique_ptr<PrintDevice> device_;
    std::unique_ptr<PrintPictures> pictures_;
    std::map<std::string, QLineEdit*> boxes_;
    std::vector<QLineEdit*> boxOrder_;  // the order Enter and the arrows move through
    std::map<std::string, QLabel*> labels_;
    std::map<std::string, QPushButton*> buttons_;
    std::map<QObject*, std::string> names_;
    std::u16string noPrinterWhy_;
    QProgressDialog* progressBar_ = nullptr;  // while long work of the job runs
    QElapsedTimer progressClock_;
    qint64 progressPumped_ = 0;
};

}  // namespace miqor
