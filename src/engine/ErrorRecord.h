// The error record of a run and the last report (Errors.cpp fills it).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace miqor {

struct ErrorRecord {
    std::u16string ErrMsg;       // message of the error being reported
    std::u16string ErrKind;      // its kind (ek::ErMsg, ek::LEr, ...)
    std::u16string ErrProc;      // procedure that raised it
    std::u16string ErrDtl;       // platform error detail (text memory 0)
    int32_t ErrNmbr = 0;         // platform error number of the report
    int16_t ErrSeen = 0;         // a report was made since the program started
    int32_t ErrYPt = 25;         // y of the next report on the graph area
    int32_t PlatErrNmbr = 0;     // pending platform error (capture step)
    std::u16string PlatErrDesc;  // its description
    bool forcedStop = false;     // the forced stop key was used

    // The last report, for headless runs and tests.
    std::u16string lastReport, lastReportKind, lastReportProc;
    int32_t lastReportPos = 0;
    // Print-log ranges [from, to) that hold error reports.
    std::vector<std::pair<size_t, size_t>> reportPrints;

    // The record cleared at a run start.
    void clearForRun() {
        ErrMsg.clear();
        ErrKind.clear();
        ErrProc.clear();
        ErrDtl.clear();
        ErrNmbr = 0;
        PlatErrNmbr = 0;
        PlatErrDesc.clear();
        ErrYPt = 25;
    }
};

}  // namespace miqor
