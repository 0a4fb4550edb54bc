// The telephone list's model on real books: rows read as they are shown, in the book's own
// order wherever the list jumps, and changes of one listing taken in as one row.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <numeric>
#include <random>

#include "phonebook/phone_list_model.h"
#include "platform/isam/keys.h"
#include "store/records.h"
#include "support/calendar_set.h"
#include "support/forwarding_engine.h"

namespace oravel {
namespace {

// Names of many shapes: letter cases, accents, digits, other scripts.
QStringList Names(int count, std::mt19937& rng) {
    const QStringList first = {"Anna", "bert", "CLARA",  "Dörte", "émile", "Fritz",  "Gül",
                               "hans", "Ilse", "Jürgen", "Ωmega", "Zoë",   "straße", "Strauss"};
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString("%1 %2 %3").arg(first[rng() % first.size()]).arg(rng() % 100000).arg(i);
    return names;
}

class PhoneListModelTest : public test::CalendarSetTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets(true)); }

    void Store(const QStringList& names) {
        QList<isam::PutItem> items;
        for (const QString& n : names) {
            PhoneRecord r;
            r.Name_as_Listed = n;
            items.push_back({n, ToFields(r), isam::put::Write});
        }
        QList<int> codes;
        ASSERT_EQ(engine->VMXPutMany(files.phone, items, codes), 0);
    }
    void Put(const QString& name) {
        PhoneRecord r;
        r.Name_as_Listed = name;
        ASSERT_EQ(engine->VMXPut(files.phone, name, ToFields(r), isam::put::Write), 0);
    }
    // The book's keys in its own order.
    QStringList Book() {
        QStringList keys;
        QString ix, key;
        isam::Fields record;
        if (engine->VmxBof(files.phone) != 0) return keys;  // empty, or unreadable
        while (engine->VMXGet(files.phone, 0, isam::op::Next + isam::op::KeysOnly, {}, ix, key,
                              record) == 0)
            keys << key;
        return keys;
    }
    QStringList Rows() {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) rows << model.KeyAt(row);
        return rows;
    }
    void Load() { ASSERT_EQ(model.Load(counting, host, files.phone, CategoryFilter()), 0); }

    test::ReadCountingEngine counting{*engine};  // without `positional` the model walks
    PhoneListModel model;
};

TEST_F(PhoneListModelTest, ListingABookReadsTheRowsInViewNotTheBook) {
    std::mt19937 rng(1);
    std::vector<int> reads;
    for (const int size : {600, 6000}) {
        ASSERT_EQ(engine->VMXClose(files.phone), 0);
        ASSERT_EQ(engine->VmxKill(files.place.dataDir + kPhoneSet), 0);
        ASSERT_EQ(OpenOrCreate(files, files.place.dataDir + kPhoneSet, files.phone, kPhoneFormat),
                  0);
        Store(Names(size, rng));
        counting.gets = counting.counts = 0;
        Load();
        for (int row = 0; row < 30; ++row) EXPECT_FALSE(model.KeyAt(row).isEmpty()) << row;
        EXPECT_EQ(counting.counts, 0) << size;  // not counted yet
        EXPECT_LT(model.rowCount(), size);
        EXPECT_TRUE(model.canFetchMore(QModelIndex()));
        reads.push_back(counting.gets);
        EXPECT_LT(counting.gets, 400) << size;
    }
    EXPECT_EQ(reads[0], reads[1]);  // a book ten times the size costs the same
}

TEST_F(PhoneListModelTest, SmallBooksAreListedWholeAtOnce) {
    const QStringList names = {"Carter", "able", "Baker"};
    Store(names);
    Load();
    EXPECT_EQ(Rows(), (QStringList{"able", "Baker", "Carter"}));
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(counting.counts, 0);
}

// Rows read in any order, by a jump or by a search, are where the book has them, and the
// rest of the book is listed once it is counted.
TEST_F(PhoneListModelTest, RowsReadInAnyOrderAreTheBooksOwnOrder) {
    std::mt19937 rng(2);
    const QStringList names = Names(5000, rng);
    Store(names);
    const QStringList book = Book();
    ASSERT_EQ(book.size(), names.size());
    for (const bool positional : {true, false}) {
        SCOPED_TRACE(positional ? "read by position" : "walked");
        counting.positional = positional;
        Load();
        const int listed = model.rowCount();
        EXPECT_EQ(model.ListAll(), book.size());
        EXPECT_EQ(model.rowCount(), book.size());
        EXPECT_GT(book.size(), listed);

        std::vector<int> rows(book.size());
        std::iota(rows.begin(), rows.end(), 0);
        std::shuffle(rows.begin(), rows.end(), rng);
        rows.resize(300);
        for (int row : rows) ASSERT_EQ(model.KeyAt(row), book[row]) << row;
        for (int i = 0; i < 200; ++i) {
            const int row = rng() % book.size();
            ASSERT_EQ(model.Find(book[row].toLower()), row) << book[row].toStdString();
            // The first key beginning with a prefix is where the book's order puts it.
            const QString prefix = book[row].left(1 + rng() % 6);
            const QByteArray folded = isam::FoldKey(prefix);
            const auto first = std::find_if(book.begin(), book.end(), [&](const QString& k) {
                return isam::FoldKey(k).startsWith(folded);
            });
            ASSERT_EQ(model.FindPrefix(prefix), int(first - book.begin())) << prefix.toStdString();
        }
        EXPECT_EQ(model.Find("Nobody at all"), -1);
        EXPECT_EQ(model.FindPrefix("~~~"), -1);
        EXPECT_EQ(Rows(), book);
    }
}

// A search for a listing beyond the rows listed so far lists the rest of the book.
TEST_F(PhoneListModelTest, FindingARowBeyondTheListedOnesListsTheRest) {
    std::mt19937 rng(3);
    Store(Names(2000, rng));
    const QStringList book = Book();
    Load();
    ASSERT_LT(model.rowCount(), book.size());
    EXPECT_EQ(model.Find(book.last()), book.size() - 1);
    EXPECT_EQ(model.rowCount(), book.size());
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

// Listings stored, removed and respelled one at a time, each taken in as one row, whether or
// not the rest of the book has been listed yet; the list stays the book.
TEST_F(PhoneListModelTest, EachChangeMovesOneRowAndTheListStaysTheBook) {
    for (const int run : {0, 1, 2, 3}) {
        const bool listAll = run % 2 == 1;
        counting.positional = run < 2;
        SCOPED_TRACE(listAll ? "book counted" : "first rows listed");
        SCOPED_TRACE(counting.positional ? "read by position" : "walked");
        std::mt19937 rng(4 + run);
        ASSERT_EQ(engine->VMXClose(files.phone), 0);
        ASSERT_EQ(engine->VmxKill(files.place.dataDir + kPhoneSet), 0);
        ASSERT_EQ(OpenOrCreate(files, files.place.dataDir + kPhoneSet, files.phone, kPhoneFormat),
                  0);
        Store(Names(3000, rng));
        Load();
        if (listAll) model.ListAll();
        int resets = 0, inserted = 0, removed = 0, lastRow = -1;
        QObject context;
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context, [&] { ++resets; });
        // One row at a time; the rest of the book comes as one block when it is counted.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context,
                         [&](const QModelIndex&, int first, int last) {
                             if (first != last) return;
                             ++inserted;
                             lastRow = first;
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context,
                         [&](const QModelIndex&, int first, int last) {
                             EXPECT_EQ(first, last);
                             ++removed;
                             lastRow = first;
                         });
        for (int step = 0; step < 150; ++step) {
            QStringList book = Book();
            // Rows seen here and there, as scrolling would read them.
            for (int i = 0; i < 3; ++i) model.KeyAt(rng() % model.rowCount());
            const int listed = model.rowCount();
            const int kind = rng() % 3;
            inserted = removed = 0;
            if (kind == 0) {
                const QString name = QString("New %1 %2").arg(rng() % 100000).arg(step);
                Put(name);
                const int row = model.Insert(name);
                const QStringList now = Book();
                ASSERT_EQ(row, now.indexOf(name)) << name.toStdString();
                EXPECT_EQ(inserted, row < listed || model.rowCount() > listed + 1 ? 1 : 0);
                if (inserted) {
                    EXPECT_EQ(lastRow, row);
                }
            } else if (kind == 1) {
                const QString name = book[rng() % book.size()];
                const int was = book.indexOf(name);
                ASSERT_EQ(engine->VMXDelete(files.phone, name), 0);
                EXPECT_EQ(model.Remove(name), was < listed);
                EXPECT_EQ(removed, was < listed ? 1 : 0);
                if (removed) {
                    EXPECT_EQ(lastRow, was);
                }
            } else {
                // Renamed in letter case only: the dialog removes the old line, adds the new.
                const QString name = book[rng() % book.size()];
                QString respelled = name;
                const QChar c = name[0];
                respelled[0] = c.isUpper() ? c.toLower() : c.toUpper();
                Put(respelled);
                EXPECT_FALSE(model.Remove(name));
                EXPECT_EQ(model.Insert(respelled), book.indexOf(name));
                EXPECT_EQ(inserted + removed, 0);
            }
            const QStringList now = Book(), rows = Rows();
            const auto differ = std::mismatch(rows.begin(), rows.end(), now.begin());
            ASSERT_EQ(differ.first, rows.end())
                << "step " << step << " kind " << kind << ": row " << (differ.first - rows.begin())
                << " is " << differ.first->toStdString() << ", the book has "
                << differ.second->toStdString();
        }
        EXPECT_EQ(resets, 0);
        model.ListAll();
        EXPECT_EQ(Rows(), Book());
    }
}

// A search or a jump into a part of a large book not seen yet places its row at once, from
// the keys before it, and reads only the page shown there.
TEST_F(PhoneListModelTest, ASearchOrJumpFarIntoTheBookReadsOnlyWhatItShows) {
    QStringList names;
    for (int i = 0; i < 50000; ++i) names << QString("Name %1").arg(i, 5, 10, QChar('0'));
    Store(names);
    Load();
    model.ListAll();
    counting.gets = 0;
    EXPECT_EQ(model.Find("name 25000"), 25000);
    EXPECT_EQ(model.FindPrefix("NAME 3"), 30000);
    for (int row = 40000; row < 40064; ++row) ASSERT_EQ(model.KeyAt(row), names[row]) << row;
    EXPECT_EQ(model.KeyAt(49999), names.last());
    EXPECT_LT(counting.gets, 400);
    EXPECT_TRUE(host.Pointers().isEmpty()) << "no long walk";
}

// Without reads by position the first search into a part of a large book not seen yet walks
// it; the hourglass shows while it does, and a second search nearby is quick.
TEST_F(PhoneListModelTest, ALongWalkShowsTheHourglass) {
    QStringList names;
    for (int i = 0; i < 50000; ++i) names << QString("Name %1").arg(i, 5, 10, QChar('0'));
    Store(names);
    counting.positional = false;
    Load();
    host.ClearRecords();
    EXPECT_EQ(model.Find("name 25000"), 25000);
    EXPECT_EQ(host.Pointers(), (QList<Pointer>{Pointer::Hourglass, Pointer::Default}));
    host.ClearRecords();
    counting.gets = 0;
    EXPECT_EQ(model.Find("name 25500"), 25500);
    EXPECT_TRUE(host.Pointers().isEmpty());
    EXPECT_LT(counting.gets, 1000);
}

TEST_F(PhoneListModelTest, AFailedReadIsToldOnceAndShowsNoRow) {
    std::mt19937 rng(6);
    Store(Names(1000, rng));
    Load();
    model.ListAll();
    QList<int> told;
    QObject::connect(&model, &PhoneListModel::readFailed, [&](int code) { told << code; });
    counting.failReads = true;
    EXPECT_EQ(model.KeyAt(700), "");
    EXPECT_EQ(model.KeyAt(900), "");
    EXPECT_EQ(model.Find("Anna"), -1);
    EXPECT_EQ(told, QList<int>{isam::code::IoError});
    // The next listing tells again.
    counting.failReads = false;
    Load();
    model.ListAll();
    counting.failReads = true;
    model.KeyAt(800);
    EXPECT_EQ(told.size(), 2);
}

}  // namespace
}  // namespace oravel
