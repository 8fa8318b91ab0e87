// A printer that keeps the documents handed to it and answers the driver
// calls with chosen error numbers, and the calculation window's pictures
// as plain pixel blocks.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "print/PrintDoc.h"

namespace miqor::test {

// Keeps every document passed to output, unless failOutput is set, in which case output fails with
// an error text and nothing is kept.
struct FakePrinter : PrintDevice {
    std::vector<PrintDoc> docs;
    bool failOutput = false;
    // A nonzero sendError is returned by sendSettings before anything is counted or forwarded.
    // readError is returned by readSettings only after it has copied reads.
    int sendError = 0, readError = 0;  // error numbers of the driver calls
    int sends = 0, sizeSends = 0;
    DriverSettings reads;  // what the driver reports
    std::string kind() const override { return "system"; }
    std::string name() const override { return "fake"; }
    bool output(const PrintDoc& d, std::u16string& err) override {
        if (failOutput) {
            err = u"no paper";
            return false;
        }
        docs.push_back(d);
        return true;
    }
    int sendSettings(const DriverSettings& s, bool paper, bool other, std::u16string& err) override {
        if (sendError) return sendError;
        // The bools count as 0 or 1, so sends counts calls with other set and sizeSends counts
        // calls with paper set; the result then comes from the base PrintDevice::sendSettings.
        sends += other;
        sizeSends += paper;
        return PrintDevice::sendSettings(s, paper, other, err);
    }
    int readSettings(DriverSettings& s, std::u16string&) override {
        s = reads;
        return readError;
    }
};

// Source 1 always counts as opened, and any other source only when opens maps it to true; image
// returns null for a source with no entry in images.
struct FakePictures : PrintPictures {
    std::map<int, std::shared_ptr<PrintImage>> images;  // by source
    std::map<int, bool> opens;
    int begins = 0, shows = 0, crops = 0, ends = 0;
    PrintDoc shown, cropped;
    // The pixel count is computed in size_t, so large w*h products are not multiplied as int.
    static std::shared_ptr<PrintImage> block(int w, int h, uint32_t c = 0xFF0000FF) {
        auto i = std::make_shared<PrintImage>();
        i->width = w;
        i->height = h;
        i->argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), c);
        return i;
    }
    bool opened(int s) const override { return s == 1 || (opens.count(s) && opens.at(s)); }
    std::shared_ptr<const PrintImage> image(int s) override { return images.count(s) ? images[s] : nullptr; }
    // Source 2 is named add.bmp, and every other source pic.bmp.
    std::u16string fileName(int s) const override { return s == 2 ? u"add.bmp" : u"pic.bmp"; }
    // Returns true because the incremented counter is nonzero; begins and ends let a test check
    // that each preview was opened and closed.
    bool previewBegin(std::u16string&) override { return ++begins; }
    // shown and cropped keep only the last document, so a test sees what the most recent preview
    // step received.
    bool previewShow(const PrintDoc& d, std::u16string&) override {
        ++shows;
        shown = d;
        return true;
    }
    bool previewCrop(const PrintDoc& d, std::u16string&) override {
        ++crops;
        cropped = d;
        return true;
    }
    void previewEnd() override { ++ends; }
};

}  // namespace miqor::test
