#include "store/file_check.h"

namespace oravel {

QList<isam::Handle> IdleFileCheck::OpenHandles() const {
    QList<isam::Handle> handles;
    for (isam::Handle h : {files_.appt, files_.todo, files_.phone})
        if (h != isam::kNoHandle) handles.push_back(h);
    return handles;
}

bool IdleFileCheck::Step(int budgetMs) {
    const QList<isam::Handle> handles = OpenHandles();
    if (next_ >= handles.size()) {
        next_ = 0;
        return true;
    }
    const isam::Handle h = handles[next_];
    bool passDone = false;
    const int result = files_.engine.VMXCheckStep(h, budgetMs, passDone);
    if (result == isam::code::Busy) return false;
    if (result != isam::code::Ok) {
        // Damage, or a file that could not be read: name it once and go on with the others.
        if (!damaged_.contains(h)) {
            damaged_.push_back(h);
            ShowDbError(files_.host, result, MsgStyle::Critical);
        }
        passDone = true;
    }
    if (!passDone) return false;
    if (++next_ < handles.size()) return false;
    next_ = 0;
    return true;
}

}  // namespace oravel
