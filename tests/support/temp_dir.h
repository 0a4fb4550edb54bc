#pragma once
// A scratch directory per test, removed afterwards.
#include <QDir>
#include <QTemporaryDir>

namespace oravel::test {

class TempDir {
public:
    TempDir() : dir_(QDir::tempPath() + "/oravel-test-XXXXXX") {}
    // The directory path, without a trailing "/".
    QString path() const { return dir_.path(); }
    // A path inside the directory.
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

}  // namespace oravel::test
