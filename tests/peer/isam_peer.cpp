// A second program on the same file sets, for tests of what crosses process boundaries:
// advisory locks, SQLite's busy answer, visibility of writes, a full disk, read-only media.
//
//   isam_peer open NAME MODE         open in a database mode, print the code, hold it until
//                                    stdin ends
//   isam_peer hold-write NAME        take SQLite's write lock, print "ready", hold it until
//                                    stdin ends
//   isam_peer put NAME KEY TEXT      put a record of text fields (all TEXT), print the code
//   isam_peer get NAME KEY           exact read, print the code and the first field
//   isam_peer put-many NAME PREFIX N put N records PREFIX0.., retrying while busy, flush each;
//                                    print how many succeeded
//   isam_peer write-forever NAME     put + flush records 0, 1, 2…, printing each key once
//                                    flushed
//   isam_peer batch-forever NAME N   VMXPutMany batches of N records B-0000.. for B = 00000,
//                                    00001…, printing each batch number once it returned 0
//   isam_peer fill NAME              create, put records until a put fails, print that code,
//                                    then reopen and print the record count and the
//                                    number of puts that succeeded
//   isam_peer make NAME N            create a set of one text field holding N records k0..,
//                                    written in write-ahead mode, and close it
//   isam_peer try NAME MODE KEY      open in a mode, read KEY, put a record, and print one line
//                                    per step: "open|get|put CODE DETAIL"
//   isam_peer fill-then-try NAME MODE KEY   fill the disk with a file beside the set, then
//                                    as try
#include <sqlite3.h>

#include <QFile>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/isam/file_set_files.h"
#include "platform/isam/isam.h"

using namespace oravel::isam;

namespace {

void WaitForStdinEnd() {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

int OpenRetryingBusy(Engine& engine, const QString& name, Handle& h) {
    int c;
    while ((c = engine.VMXOpen(name, 0, Read_Write_Shared, h)) == code::Busy) {
    }
    return c;
}

Fields TextRecord(Engine& engine, Handle h, const QString& text) {
    FileInfo info;
    QList<FieldFormat> fields;
    // A set that cannot be read gets a record of no fields, which its put then refuses.
    if (engine.VmxInfo(h, info) != code::Ok || !ParseFormat(info.Format_Text, fields))
        fields.clear();
    Fields record;
    for (const auto& f : fields) {
        if (f.type == FieldFormat::Integer)
            record << 1;
        else if (f.type == FieldFormat::Double)
            record << 1.0;
        else
            record << text;
    }
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string command = argv[1];
    const QString name = QString::fromLocal8Bit(argv[2]);
    auto engine = CreateSqliteEngine();
    Handle h = kNoHandle;

    if (command == "open" && argc == 4) {
        int c = engine->VMXOpen(name, 0, std::atoi(argv[3]), h);
        std::cout << c << std::endl;
        WaitForStdinEnd();
        if (c == code::Ok) c = engine->VMXClose(h);
        return c == code::Ok ? 0 : 1;
    }
    if (command == "hold-write") {
        sqlite3* db = nullptr;
        const QByteArray path = QFile::encodeName(LocateFileSet(name).database);
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 1;
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 1;
        std::cout << "ready" << std::endl;
        WaitForStdinEnd();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return 0;
    }
    if (command == "put" && argc == 5) {
        int c = engine->VMXOpen(name, 0, Read_Write_Shared, h);
        if (c == code::Ok) {
            c = engine->VMXPut(h, QString::fromLocal8Bit(argv[3]),
                               TextRecord(*engine, h, QString::fromLocal8Bit(argv[4])), put::Write);
            if (c == code::Ok) c = engine->VMXFlush(h);
        }
        std::cout << c << std::endl;
        return 0;
    }
    if (command == "get" && argc == 4) {
        int c = engine->VMXOpen(name, 0, Read_Only_Shared, h);
        QString ik, pk;
        Fields record;
        if (c == code::Ok)
            c = engine->VMXGet(h, 0, op::Exact, QString::fromLocal8Bit(argv[3]), ik, pk, record);
        std::cout << c << " " << (record.isEmpty() ? "" : record[0].toString().toStdString())
                  << std::endl;
        return 0;
    }
    if ((command == "put-many" && argc == 5) || (command == "write-forever" && argc == 3)) {
        const bool endless = command == "write-forever";
        // Another writer opening or writing at the same moment can make the open busy; the
        // program retries it, and so does this writer.
        int c = OpenRetryingBusy(*engine, name, h);
        if (c != code::Ok) {
            std::cout << "open " << c << std::endl;
            return 0;
        }
        const QString prefix = endless ? QString() : QString::fromLocal8Bit(argv[3]);
        const long count = endless ? -1 : std::atol(argv[4]);
        const Fields record = TextRecord(*engine, h, "written by " + prefix);
        long ok = 0;
        for (long i = 0; count < 0 || i < count; ++i) {
            const QString key = prefix + QString::number(i);
            do {
                c = engine->VMXPut(h, key, record, put::Write);
            } while (c == code::Busy);
            if (c == code::Ok) c = engine->VMXFlush(h);
            if (c != code::Ok) continue;
            ++ok;
            if (endless) std::cout << key.toStdString() << std::endl;
        }
        std::cout << ok << std::endl;
        return 0;
    }
    if (command == "batch-forever" && argc == 4) {
        int c = OpenRetryingBusy(*engine, name, h);
        if (c != code::Ok) {
            std::cout << "open " << c << std::endl;
            return 0;
        }
        const int size = std::atoi(argv[3]);
        const Fields shape = TextRecord(*engine, h, QString());
        for (int batch = 0;; ++batch) {
            // Made up front, so the process spends its time inside the batch write.
            const QString prefix = QString::number(batch).rightJustified(5, u'0') + u'-';
            QList<PutItem> items;
            for (int i = 0; i < size; ++i) {
                const QString key = prefix + QString::number(i).rightJustified(4, u'0');
                Fields record = shape;
                for (QVariant& field : record)
                    if (field.typeId() == QMetaType::QString) field = key;
                items.push_back({key, record, put::InsertOnly});
            }
            QList<int> codes;
            do {
                c = engine->VMXPutMany(h, items, codes);
            } while (c == code::Busy);
            if (c == code::Ok) std::cout << prefix.chopped(1).toStdString() << std::endl;
        }
    }
    if (command == "make" && argc == 4) {
        int c = engine->VMXCreate(name, 125, 8192, 0, 0, "$");
        if (c == code::Ok) c = engine->VMXOpen(name, 0, Read_Write_Exclusive, h);
        QList<PutItem> items;
        for (int i = 0; i < std::atoi(argv[3]); ++i)
            items.push_back(
                {"k" + QString::number(i), {"record " + QString::number(i)}, put::Write});
        QList<int> codes;
        if (c == code::Ok) c = engine->VMXPutMany(h, items, codes);
        if (c == code::Ok) c = engine->VMXClose(h);
        std::cout << c << std::endl;
        return 0;
    }
    if ((command == "try" || command == "fill-then-try") && argc == 5) {
        if (command == "fill-then-try") {
            QFile filler(name + ".filler");
            if (!filler.open(QIODevice::WriteOnly)) return 1;
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        auto say = [](const char* step, int c) {
            std::cout << step << " " << c << " " << LastFailureDetail(c).toStdString() << std::endl;
        };
        int c = engine->VMXOpen(name, 0, std::atoi(argv[3]), h);
        say("open", c);
        if (c != code::Ok) return 0;
        QString ik, pk;
        Fields record;
        say("get",
            engine->VMXGet(h, 0, op::Exact, QString::fromLocal8Bit(argv[4]), ik, pk, record));
        say("put", engine->VMXPut(h, "new", {"new"}, put::Write));
        return 0;
    }
    if (command == "fill" && argc == 3) {
        // Meant to run on a small file system of its own: creates the set, writes until a put
        // fails, then reopens it and counts what survived.
        int c = engine->VMXCreate(name, 125, 8192, 0, 0, "$");
        if (c == code::Ok) c = engine->VMXOpen(name, 0, Read_Write_Shared, h);
        const Fields record{QString(500, u'x')};
        int written = 0;
        for (; written < 1000000 && c == code::Ok; ++written) {
            c = engine->VMXPut(h, QString::number(written), record, put::Write);
        }
        // A failed close is told in place of the reopen, a failed count as -1 records.
        int reopened = engine->VMXClose(h);
        if (reopened == code::Ok) reopened = engine->VMXOpen(name, 0, Read_Write_Shared, h);
        FileInfo info;
        if (engine->VmxInfo(h, info) != code::Ok) info.Record_Count = -1;
        std::cout << c << " reopened " << reopened << " records " << info.Record_Count
                  << " written " << written - 1 << std::endl;
        return 0;
    }
    return 2;
}
