// libmiqor-db.so: the database window's steps of miqor-run on QtSql.
#include <QCoreApplication>

#include "DbPlugin.h"
#include "RunnerDatabase.h"

namespace {

// The state behind the opaque handle. db is declared last, so it is destroyed first, before the
// answers it refers to and before the application.
struct DbHandle {
    std::unique_ptr<QCoreApplication> app;
    std::deque<std::string> answers;
    std::unique_ptr<miqor::RunnerDatabase> db;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void* miqorDbOpen(miqor::Machine* m, int* argc, char** argv,
                                                                    const char* const* answers, int n) {
    auto* h = new DbHandle;
    // A Qt application already in the process is reused. QCoreApplication keeps a reference to
    // argc, which is why the caller passes a pointer to its own count.
    if (!QCoreApplication::instance()) h->app = std::make_unique<QCoreApplication>(*argc, argv);
    for (int i = 0; i < n; ++i) h->answers.emplace_back(answers[i]);
    h->db = std::make_unique<miqor::RunnerDatabase>(*m, h->answers);
    return h;
}

extern "C" __attribute__((visibility("default"))) int miqorDbStep(void* handle, const char* verb, const char* rest) {
    bool bad = false;
    bool mine = static_cast<DbHandle*>(handle)->db->step(verb, rest, bad);
    // Maps to the DbStepFn codes. A bad name or key wins (2), then a step carried out (0);
    // anything else is not the window's (1).
    return bad ? 2 : mine ? 0 : 1;
}

extern "C" __attribute__((visibility("default"))) void miqorDbClose(void* handle) {
    delete static_cast<DbHandle*>(handle);
}

extern "C" __attribute__((visibility("default"))) void miqorDbShowPort(void* handle, void* port) {
    static_cast<DbHandle*>(handle)->db->database().setShowPort(static_cast<miqor::db::ShowPort*>(port));
}
