#pragma once
// An engine that fails one chosen kind of call and passes every other call to a real engine, so
// a test can make one step of a piece of work fail (the third flush, a put on one handle) and
// see what reaches the person and what is left stored.
#include "support/forwarding_engine.h"

namespace oravel::test {

class FailingEngine : public ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    enum class Call { None, Open, Put, PutMany, Delete, Flush, Close, ReadNote, WriteNote };

    // From now on `call` answers `answer`, once `skip` such calls have gone through; only on
    // `handle` when one is given (never for Open, which has none yet). A failed write writes
    // nothing; a failed close still closes, so nothing stays open behind the test's back.
    void Fail(Call call, int answer, int skip = 0, isam::Handle handle = isam::kNoHandle) {
        call_ = call;
        answer_ = answer;
        skip_ = skip;
        handle_ = handle;
        failed_ = 0;
    }
    // How many calls have been answered with the failure since Fail.
    int Failed() const { return failed_; }
    bool Armed() const { return call_ != Call::None; }

    int VMXOpen(const QString& name, int reserved, int mode, isam::Handle& handle) override {
        return Fails(Call::Open, isam::kNoHandle)
                   ? answer_
                   : ForwardingEngine::VMXOpen(name, reserved, mode, handle);
    }
    int VMXPut(isam::Handle h, const QString& k, const isam::Fields& r, int m) override {
        return Fails(Call::Put, h) ? answer_ : ForwardingEngine::VMXPut(h, k, r, m);
    }
    int VMXPutMany(isam::Handle h, const QList<isam::PutItem>& items, QList<int>& codes,
                   isam::Durability d = isam::Durability::Now) override {
        if (!Fails(Call::PutMany, h)) return ForwardingEngine::VMXPutMany(h, items, codes, d);
        codes.fill(answer_, items.size());
        return answer_;
    }
    int VMXDelete(isam::Handle h, const QString& k) override {
        return Fails(Call::Delete, h) ? answer_ : ForwardingEngine::VMXDelete(h, k);
    }
    int VMXFlush(isam::Handle h) override {
        return Fails(Call::Flush, h) ? answer_ : ForwardingEngine::VMXFlush(h);
    }
    int VMXClose(isam::Handle h) override {
        const int closed = ForwardingEngine::VMXClose(h);
        return Fails(Call::Close, h) ? answer_ : closed;
    }
    int VMXReadNote(isam::Handle h, const QString& n, QString& v) override {
        return Fails(Call::ReadNote, h) ? answer_ : ForwardingEngine::VMXReadNote(h, n, v);
    }
    int VMXWriteNote(isam::Handle h, const QString& n, const QString& v) override {
        return Fails(Call::WriteNote, h) ? answer_ : ForwardingEngine::VMXWriteNote(h, n, v);
    }

  private:
    bool Fails(Call call, isam::Handle h) {
        if (call != call_ || (handle_ != isam::kNoHandle && h != handle_)) return false;
        if (skip_ > 0) {
            --skip_;
            return false;
        }
        ++failed_;
        return true;
    }

    Call call_ = Call::None;
    int answer_ = isam::code::Ok;
    int skip_ = 0;
    isam::Handle handle_ = isam::kNoHandle;
    int failed_ = 0;
};

}  // namespace oravel::test
