#pragma once
// A scratch directory per test, removed afterwards, and small file helpers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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

// The whole content of a file; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces a file's content; fails the test when it cannot.
inline void WriteAll(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

}  // namespace oravel::test
