// The print window's printer: a system printer through QPrinter and CUPS,
// or a PDF file asked for when the document is handed over. The driver
// settings go to the QPrinter and are read back from it.
#pragma once
#include <QPrinter>
#include <functional>
#include <memory>
#include <string>

#include "print/PrintDoc.h"

class QPrinterInfo;

namespace miqor {

class QtPrinterDevice : public PrintDevice {
public:
    // A system printer (info not null) or a PDF printer. askFile asks for
    // the PDF file at the end ("" cancelled).
    QtPrinterDevice(const QPrinterInfo& info, std::function<std::string()> askFile);
    QPrinter& printer() { return printer_; }
    // The system's default printer, else a PDF printer; why, when there is
    // no system printer ("" none to tell).
    static std::unique_ptr<QtPrinterDevice> systemDefault(std::function<std::string()> askFile, std::u16string& why);

    std::string kind() const override;
    std::string name() const override;
    bool output(const PrintDoc& doc, std::u16string& err) override;
    void setFileOnce(const std::string& f) override { once_ = f; }
    int sendSettings(const DriverSettings& s, bool paper, bool other, std::u16string& err) override;
    int readSettings(DriverSettings& s, std::u16string& err) override;
    int describe(std::u16string& device, std::u16string& driver, std::u16string& port, std::u16string& err) override;

private:
    bool usable(std::u16string& err) const;
    QPrinter printer_{QPrinter::HighResolution};
    std::function<std::string()> askFile_;
    std::string once_, lastFile_;
};

}  // namespace miqor
