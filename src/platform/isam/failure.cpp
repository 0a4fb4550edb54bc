#include "platform/isam/isam.h"

namespace oravel::isam {

namespace {

// One program, one thread of windows: the last words are those of the last failure anywhere.
struct LastFailure {
    int code = code::Ok;
    QString text;
};

LastFailure& Last() {
    thread_local LastFailure last;
    return last;
}

}  // namespace

QString LastFailureDetail(int c) {
    const LastFailure& last = Last();
    return last.code == c ? last.text : QString();
}

int RecordFailure(int c, const QString& file, const QString& cause) {
    LastFailure& last = Last();
    last.code = c;
    // Success leaves no words: it is how a caller forgets an earlier failure's.
    if (c == code::Ok)
        last.text.clear();
    else
        last.text = file.isEmpty() ? cause + u'.' : file + QStringLiteral(": ") + cause + u'.';
    return c;
}

}  // namespace oravel::isam
