/*
 * Relays engine calls one for one to another engine, with arguments, output parameters and result
 * codes unchanged, so a subclass overrides just the calls it wants to influence. The counting
 * subclass does this for reads: it tallies a call, may answer it with an error itself, and
 * otherwise hands it on through the base class. Its switches and tallies are public fields that a
 * test can set or reset between steps.
 */
#pragma once
// An engine that passes every call to another one: tests derive from it to answer some calls
// themselves (a refused open, a counted one) and leave the rest to a real engine.
#include "platform/isam/isam.h"

namespace oravel::test {

class ForwardingEngine : public isam::Engine {
  public:
    // Keeps a reference and takes no ownership, so `inner` must outlive this object.
    explicit ForwardingEngine(isam::Engine& inner) : inner_(inner) {}

    int VMXCreate(const QString& n, int k, int b, int r1, int r2, const QString& f) override {
        return inner_.VMXCreate(n, k, b, r1, r2, f);
    }
    // The handle comes from the inner engine as it is, with no table of its own here; a file
    // opened through this object can therefore also be used directly on the inner engine, and the
    // other way round.
    int VMXOpen(const QString& name, int reserved, int mode, isam::Handle& handle) override {
        return inner_.VMXOpen(name, reserved, mode, handle);
    }
    int VMXClose(isam::Handle h) override { return inner_.VMXClose(h); }
    int VmxKill(const QString& n) override { return inner_.VmxKill(n); }
    int VMXGet(isam::Handle h, int i, int o, const QString& s, QString& fi, QString& fp,
               isam::Fields& r) override {
        return inner_.VMXGet(h, i, o, s, fi, fp, r);
    }
    int VMXPut(isam::Handle h, const QString& k, const isam::Fields& r, int m) override {
        return inner_.VMXPut(h, k, r, m);
    }
    // The batch goes to the inner engine in one call. A subclass that overrides only VMXPut does
    // not see its items, and must override this too if it is to catch every write.
    int VMXPutMany(isam::Handle h, const QList<isam::PutItem>& items, QList<int>& codes,
                   isam::Durability d = isam::Durability::Now) override {
        // `d` is passed on explicitly; left out, the inner call would fall back to its default and
        // lose the caller's choice.
        return inner_.VMXPutMany(h, items, codes, d);
    }
    int VMXDelete(isam::Handle h, const QString& k) override { return inner_.VMXDelete(h, k); }
    int VMXFlush(isam::Handle h) override { return inner_.VMXFlush(h); }
    int VmxBof(isam::Handle h, int r) override { return inner_.VmxBof(h, r); }
    int VmxEOF(isam::Handle h, int r) override { return inner_.VmxEOF(h, r); }
    int VmxInfo(isam::Handle h, isam::FileInfo& i) override { return inner_.VmxInfo(h, i); }
    int VmxCountBelow(isam::Handle h, const QString& k, qint64& n) override {
        return inner_.VmxCountBelow(h, k, n);
    }
    int VmxKeyAt(isam::Handle h, qint64 row, QString& k) override {
        return inner_.VmxKeyAt(h, row, k);
    }
    int VMXReadNote(isam::Handle h, const QString& n, QString& v) override {
        return inner_.VMXReadNote(h, n, v);
    }
    int VMXWriteNote(isam::Handle h, const QString& n, const QString& v) override {
        return inner_.VMXWriteNote(h, n, v);
    }
    int VMXBeginGroup(isam::Handle h) override { return inner_.VMXBeginGroup(h); }
    // Default arguments are taken from the static type of the object, not from the override that
    // runs, so the default is repeated here for calls made through this class.
    int VMXEndGroup(isam::Handle h, bool commit,
                    isam::Durability d = isam::Durability::Now) override {
        return inner_.VMXEndGroup(h, commit, d);
    }
    int VMXCheckStep(isam::Handle h, int budgetMs, bool& passDone) override {
        return inner_.VMXCheckStep(h, budgetMs, passDone);
    }
    bool FileSetExists(const QString& n) override { return inner_.FileSetExists(n); }
    int RenameFileSet(const QString& f, const QString& t) override {
        return inner_.RenameFileSet(f, t);
    }
    int ReplaceFileSet(const QString& f, const QString& t) override {
        return inner_.ReplaceFileSet(f, t);
    }
    QStringList FileSetFiles(const QString& n) override { return inner_.FileSetFiles(n); }

  private:
    isam::Engine& inner_;
};

// Counts the reads that reach the engine below, by key and by position, and fails them all on
// request; without `positional` it offers no reads by position, as a backend without them.
class ReadCountingEngine : public ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    int VMXGet(isam::Handle h, int i, int o, const QString& s, QString& fi, QString& fp,
               isam::Fields& r) override {
        // Counted before the failure check, so a refused read counts too: two reads with
        // `failReads` set add 2 to `gets` although neither reaches the inner engine.
        ++gets;
        if (failReads) return isam::code::IoError;
        return ForwardingEngine::VMXGet(h, i, o, s, fi, fp, r);
    }
    // Tallied apart from `gets`, and passed on even while `failReads` is set.
    int VmxInfo(isam::Handle h, isam::FileInfo& info) override {
        ++counts;
        return ForwardingEngine::VmxInfo(h, info);
    }
    int VmxCountBelow(isam::Handle h, const QString& k, qint64& n) override {
        // This check comes before the count, so a caller that tries a positional read, is refused
        // and falls back to one VMXGet adds 1 to `gets`, not 2.
        if (!positional) return isam::code::InvalidKey;
        ++gets;
        if (failReads) return isam::code::IoError;
        return ForwardingEngine::VmxCountBelow(h, k, n);
    }
    int VmxKeyAt(isam::Handle h, qint64 row, QString& k) override {
        // Same order as in VmxCountBelow: refusal first, then the count, then the failure.
        if (!positional) return isam::code::InvalidKey;
        ++gets;
        if (failReads) return isam::code::IoError;
        return ForwardingEngine::VmxKeyAt(h, row, k);
    }
    int gets = 0;
    int counts = 0;  // VmxInfo reads the record count, which visits every key
    bool failReads = false;
    bool positional = true;
};

}  // namespace oravel::test
