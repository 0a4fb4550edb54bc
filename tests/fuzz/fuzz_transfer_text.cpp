// Feeds arbitrary bytes to the transfer-text splitter, which reads texts that arrive from other
// programs and other calendar sets. It must always give 50 fields, none holding a "|", and the
// fields up to the last "|" it used must join back into exactly the text they came from.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "store/records.h"

namespace {

void Check(const QString& text) {
    const QStringList fields = oravel::SplitTransferText(text);
    if (fields.size() != oravel::kTransferFieldCount) std::abort();
    for (const QString& field : fields) {
        if (field.contains(u'|')) std::abort();
    }
    // Where the last field taken ends: the last "|" when there are at most 50, else the 50th.
    const qsizetype bars = text.count(u'|');
    const qsizetype used = std::min<qsizetype>(bars, oravel::kTransferFieldCount);
    qsizetype end = -1;
    for (qsizetype i = 0; i < used; ++i) end = text.indexOf(u'|', end + 1);
    const QString joined = fields.mid(0, used).join(u'|');
    if (used > 0 && joined + u'|' != text.left(end + 1)) std::abort();
    for (qsizetype i = used; i < fields.size(); ++i) {
        if (!fields[i].isEmpty()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(QString::fromUtf8(bytes));
    Check(QString::fromLatin1(bytes));
    return 0;
}
