// Feeds arbitrary bytes to the reader of imported comma- and tab-delimited files and builds an
// entry from every record, as the import does. Reading always ends, having read the whole
// input; records and unreadable lines come in line order, within the input's lines; no record
// is empty or holds a NUL; every record, written back with every field quoted, reads back as
// exactly the same fields; and an entry's name never starts with a blank.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "phonebook/import_logic.h"

namespace {

using oravel::AsciiReader;
using oravel::Delimiter;

int LineCount(const QByteArray& bytes) {
    int lines = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

QByteArray Quoted(const QStringList& fields, char delimiter) {
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i) line += delimiter;
        line += '"' + fields[i].toUtf8().replace("\"", "\"\"") + '"';
    }
    return line + "\r\n";
}

void Check(const QByteArray& bytes, Delimiter delimiter) {
    oravel::ColumnMap map;
    map.Map(1, 1);
    map.Map(2, 10);
    map.Map(3, 11);
    map.Map(1, 2);
    const char separator = delimiter == Delimiter::Tab ? '\t' : ',';

    AsciiReader reader(delimiter);
    reader.SetData(bytes);
    // A UTF-16 input is read recoded: its lines are not counted here.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const int lines = utf16 ? 0 : LineCount(bytes);
    int previous = 0;
    for (long steps = 0;; ++steps) {
        if (steps > bytes.size() + 2) std::abort();  // no progress
        const AsciiReader::Status status = reader.Next();
        if (reader.Position() > reader.Size()) std::abort();
        if (status == AsciiReader::Status::End) break;
        if (reader.Line() <= previous) std::abort();
        if (!utf16 && reader.Line() > lines) std::abort();
        previous = reader.Line();
        if (status != AsciiReader::Status::Record) continue;

        const QStringList& fields = reader.Fields();
        if (fields.isEmpty()) std::abort();
        for (const QString& f : fields) {
            if (f.contains(QChar(0))) std::abort();
        }
        // The first line keeps a field's leading U+FEFF from being taken for a byte-order mark.
        AsciiReader again(delimiter);
        again.SetData("x\n" + Quoted(fields, separator));
        if (again.Next() != AsciiReader::Status::Record) std::abort();
        if (again.Next() != AsciiReader::Status::Record || again.Fields() != fields) std::abort();
        if (again.Next() != AsciiReader::Status::End) std::abort();

        const oravel::PhoneRecord entry = oravel::ImportedEntry(fields, map, QString());
        if (entry.Name_as_Listed.startsWith(u' ') || entry.Dial_Number != 1) std::abort();
    }
    if (reader.Position() != reader.Size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(bytes, Delimiter::Comma);
    Check(bytes, Delimiter::Tab);
    return 0;
}
