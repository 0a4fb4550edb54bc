// The idle check of the open data files: a damaged page is found a slice at a time, named once,
// and the file takes no more writes; sound files pass round after round without a word.
#include <gtest/gtest.h>

#include <QFile>

#include "store/file_check.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

class IdleFileCheckTest : public test::CalendarSetTest {
  protected:
    void FillToDos(int count) {
        QList<isam::PutItem> items;
        for (int i = 0; i < count; ++i)
            items.push_back({QString("k%1").arg(i, 5, 10, QChar('0')),
                             isam::Fields(8, QString(60, 'x')), isam::put::Write});
        QList<int> codes;
        ASSERT_EQ(engine->VMXPutMany(files.todo, items, codes), isam::code::Ok);
    }
    // Runs steps until a round ends; the number of steps it took.
    int Round(IdleFileCheck& check) {
        for (int steps = 1; steps < 100000; ++steps)
            if (check.Step(1)) return steps;
        ADD_FAILURE() << "the round never ended";
        return -1;
    }
};

TEST_F(IdleFileCheckTest, SoundFilesPassEveryRoundSilently) {
    ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
    ASSERT_NO_FATAL_FAILURE(FillToDos(3000));
    IdleFileCheck check(files);
    EXPECT_GT(Round(check), 1) << "three files take more than one step";
    EXPECT_GT(Round(check), 1) << "and the next round reads them again";
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(IdleFileCheckTest, ADamagedPageIsNamedOnceAndStopsWrites) {
    ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
    ASSERT_NO_FATAL_FAILURE(FillToDos(3000));
    const QString todoFile = dir.path() + "/todolist.isd";
    EXPECT_EQ(engine->VMXClose(files.todo), isam::code::Ok);
    files.todo = isam::kNoHandle;
    {
        // Garbage over a page in the middle of the file, where the records are.
        QFile f(todoFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        const qint64 middle = (f.size() / page / 2) * page;
        ASSERT_TRUE(f.seek(middle));
        ASSERT_EQ(f.write(QByteArray(int(page), '\x7f')), page);
    }
    ASSERT_EQ(engine->VMXOpen(dir.path() + "/todolist", 0, files.dbMode, files.todo),
              isam::code::Ok);
    host.ClearRecords();

    IdleFileCheck check(files);
    Round(check);
    Round(check);
    ASSERT_EQ(host.MessageTexts().size(), 1) << "named once, not every round";
    EXPECT_TRUE(host.MessageTexts()[0].startsWith("DataBase Error Opening/Closing Files.\n" +
                                                  todoFile + ": "))
        << qPrintable(host.MessageTexts()[0]);
    EXPECT_EQ(engine->VMXPut(files.todo, "new", isam::Fields(8), isam::put::Write),
              isam::code::Damaged);
}

}  // namespace
}  // namespace oravel
