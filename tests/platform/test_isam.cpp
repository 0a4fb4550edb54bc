// Behaviour of the storage engine as its callers rely on it. The suite takes the engine from a
// factory, so another backend runs the same cases.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <functional>
#include <future>
#include <map>

#include "platform/isam/isam.h"
#include "support/temp_dir.h"

namespace oravel::isam {
namespace {

// A storage backend under test.
struct Backend {
    // Becomes the last part of each instantiated test's name, so it must hold letters, digits or
    // underscores only and be unique among the backends; GoogleTest refuses other names.
    std::string name;
    // Run by SetUp for each test. The special-file test also calls it from a detached thread to
    // build a second engine, so it must not depend on the fixture or on being called once.
    std::function<std::unique_ptr<Engine>()> create;
};
// GoogleTest finds this by argument-dependent lookup and uses it in messages; without it a
// parameter is printed as raw bytes.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

// A second program on the same files (tests/peer/isam_peer.cpp).
class Peer {
  public:
    // The helper's path comes from the environment and args[0] is the command it runs.
    // waitForStarted only shows that the process exists, not that it has opened or locked
    // anything, so a test that depends on the peer's state must first read the line in which the
    // peer reports it.
    explicit Peer(const QStringList& args) {
        process_.start(QString::fromLocal8Bit(qgetenv("ORAVEL_TEST_HELPER")), args);
        process_.waitForStarted();
    }
    // Ending a Peer's scope ends the process, which is how tests let go of a lock or an open file
    // set held by the peer before they go on.
    ~Peer() { Stop(); }
    QString ReadLine() {
        // The wait is repeated until a whole line is buffered or the process is gone. If it ended
        // without printing, readLine has nothing to give and the caller gets an empty string,
        // which then fails the comparison with "ready" or "0".
        while (!process_.canReadLine() && process_.state() == QProcess::Running)
            process_.waitForReadyRead(10000);
        return QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    void Stop() {
        // Lets a test stop the peer early and the destructor call Stop again without harm.
        if (process_.state() == QProcess::NotRunning) return;
        // End of input is the sign for a holding peer to finish by itself, so it closes its files
        // in the normal way instead of being killed. The wait matters: the next statement of a
        // test may need the lock already released.
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    // Runs a peer command to its end and returns what it printed.
    static QString Run(const QStringList& args) {
        // Input is closed straight away, so a command that waits for its end of input does not
        // hang. Output is read after the process has finished and trimmed as a whole, so "0 n"
        // comes back without its newline.
        Peer peer(args);
        peer.process_.closeWriteChannel();
        peer.process_.waitForFinished(60000);
        return QString::fromLocal8Bit(peer.process_.readAllStandardOutput()).trimmed();
    }

  private:
    QProcess process_;
};

// What one read returned, reduced to the parts the tests compare. Get leaves key empty for any
// code but Ok, so a failed read equals an expected failure by its code alone.
struct StepResult {
    int code;
    QString key;
    bool operator==(const StepResult&) const = default;
};
// QString has no stream operator of its own here, so the key is converted; the quotes make an
// empty key visible in a failure message.
void PrintTo(const StepResult& r, std::ostream* os) {
    *os << r.code << " '" << r.key.toStdString() << "'";
}

// Gives each test a new engine and its own directory. Handles opened through Open or CreateOpen
// are listed in opened and closed by TearDown, which expects Ok. A test that closes such a handle
// itself must also take it off the list, because a second close answers BadHandle and would fail
// the test.
class EngineTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override { engine = GetParam().create(); }
    void TearDown() override {
        for (Handle h : opened) EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
    }

    // A file set is named by its path without extension; the engine adds .isd for the data and
    // .ism for the companion. The engine lower-cases the name it creates, so tests that touch the
    // files directly must use a lower-case base.
    QString Name(const QString& base) const { return dir.file(base); }

    // Creating does not leave the set open, so it is opened as a second step. The checks are
    // EXPECT because the ASSERT macros return without a value and cannot be used in a function
    // that returns a handle.
    Handle CreateOpen(const QString& base, const QString& format, int mode = Read_Write_Shared) {
        EXPECT_EQ(engine->VMXCreate(Name(base), 125, 8192, 0, 0, format), code::Ok);
        return Open(base, mode);
    }
    // For opens that must succeed. A test that expects a refusal calls VMXOpen directly, since
    // this one would record a failure and still put the handle on the list.
    Handle Open(const QString& base, int mode = Read_Write_Shared) {
        Handle h = kNoHandle;
        EXPECT_EQ(engine->VMXOpen(Name(base), 0, mode, h), code::Ok);
        opened.push_back(h);
        return h;
    }
    int Put(Handle h, const QString& key, const Fields& f, int mode = put::Write) {
        return engine->VMXPut(h, key, f, mode);
    }
    // Index 0 is the primary key and index n is the secondary index on field n, counting fields
    // from 1. Options are added to the operation, as in op::Next + op::KeyEquals. Whatever the
    // index, the result carries the record's primary key; the index key found is dropped, so tests
    // that need it call VMXGet themselves.
    StepResult Get(Handle h, int index, int operation, const QString& key = QString()) {
        QString ik, pk;
        Fields rec;
        const int c = engine->VMXGet(h, index, operation, key, ik, pk, rec);
        return {c, c == code::Ok ? pk : QString()};
    }
    // A missing key fails the test here and gives back empty fields, so the caller's comparison
    // may report a second failure for the same cause.
    Fields Read(Handle h, const QString& key) {
        QString ik, pk;
        Fields rec;
        EXPECT_EQ(engine->VMXGet(h, 0, op::Exact, key, ik, pk, rec), code::Ok) << key.toStdString();
        return rec;
    }
    // Walks from the first record to the first step that is not Ok, and thereby moves the handle's
    // position. Do not call it between the steps of a walk on the same handle. A step that fails
    // for another reason than the end also just ends the list, which shows up as missing keys in
    // the caller's comparison.
    QStringList Scan(Handle h, int index = 0) {
        QStringList keys;
        if (engine->VmxBof(h) != code::Ok) return keys;  // empty, or unreadable
        for (StepResult r; (r = Get(h, index, op::Next)).code == code::Ok;) keys << r.key;
        return keys;
    }

    // Declared before engine and therefore destroyed after it, so the engine is gone before the
    // directory object is.
    test::TempDir dir;
    std::unique_ptr<Engine> engine;
    // Handles TearDown still has to close. Tests clear the list when they closed its sole handle,
    // or erase one entry when others stay open.
    std::vector<Handle> opened;
};

// Tests the parser by itself, without an engine. Each parsed field is turned back into a short
// word and the words are joined, so one string comparison covers types, widths and indexes. For
// example "X$*100" gives F100i0: fixed text of width 100, indexed with no width of its own.
TEST(FormatTest, ParsesTheRecordFormats) {
    struct Case {
        const char* format;
        const char* shape;  // per field: type letter, then "i<width>" when indexed
    };
    const Case cases[] = {
        {"%$$$$$$X50$%X11$$$", "I T T T T T T Ti50 I Ti11 T T"},
        {"$$$$X50$%X11$$", "T T T T Ti50 I Ti11 T"},
        {"#,%,%,$,$,$,$", "D I I T T T T"},
        {"X$*100,$,$,$", "F100i0 T T T"},
        {"X$,$*5", "Ti0 F5"},
    };
    for (const Case& c : cases) {
        QList<FieldFormat> fields;
        ASSERT_TRUE(ParseFormat(c.format, fields)) << c.format;
        QStringList shape;
        for (const FieldFormat& f : fields) {
            // The type's numeric value picks the letter, so the order of the enumeration is part
            // of this test: $ gives 0 and T, % gives 1 and I, # gives 2 and D, and fixed text
            // gives 3 and F.
            QString s = QString("TIDF")[f.type];
            if (f.type == FieldFormat::FixedText) s += QString::number(f.width);
            // A negative width means the field has no index. Zero is an index without a stated
            // width, as in "X$", and must stay distinct from no index at all.
            if (f.indexWidth >= 0) s += "i" + QString::number(f.indexWidth);
            shape << s;
        }
        EXPECT_EQ(shape.join(' ').toStdString(), c.shape) << c.format;
    }
    // In turn: no field at all, an index mark with no field after it, a star without a width, a
    // width of zero, an unknown letter, and an index mark left over at the end.
    for (const char* bad : {"", "X", "$*", "$*0", "A$", "$$X"}) {
        QList<FieldFormat> fields;
        EXPECT_FALSE(ParseFormat(bad, fields)) << bad;
    }
}

TEST_P(EngineTest, CreateOpenCloseAndFileSetHousekeeping) {
    Handle h = kNoHandle;
    EXPECT_EQ(engine->VMXOpen(Name("appt"), 0, Read_Write_Shared, h), code::Missing);
    // A format that cannot be parsed must leave nothing behind: the create on the next line uses
    // the same name and would otherwise answer Duplicate.
    EXPECT_EQ(engine->VMXCreate(Name("Appt"), 125, 8192, 0, 0, "Q"), code::InvalidKey);
    ASSERT_EQ(engine->VMXCreate(Name("Appt"), 125, 8192, 0, 0, "$%"), code::Ok);
    EXPECT_TRUE(QFile::exists(Name("appt.isd"))) << "created in lower case";
    // Another letter case of the base name means the same files, so this is a second create of one
    // set.
    EXPECT_EQ(engine->VMXCreate(Name("APPT"), 125, 8192, 0, 0, "$%"), code::Duplicate);
    EXPECT_TRUE(engine->FileSetExists(Name("APPT")));

    h = Open("APPT");
    EXPECT_EQ(Put(h, "k", {"text", 7}), code::Ok);
    EXPECT_EQ(engine->VmxKill(Name("appt")), code::AccessRefused) << "open sets are not deleted";
    EXPECT_EQ(engine->RenameFileSet(Name("appt"), Name("other")), code::AccessRefused);
    EXPECT_EQ(engine->VMXClose(h), code::Ok);
    opened.clear();
    // A closed handle stays invalid for later closes and writes; it is not quietly accepted.
    EXPECT_EQ(engine->VMXClose(h), code::BadHandle);
    EXPECT_EQ(Put(h, "k", {"text", 7}), code::BadHandle);

    // The data file comes first and the companion second; the comparison depends on that order.
    EXPECT_EQ(engine->FileSetFiles(Name("appt")),
              QStringList({Name("appt.isd"), Name("appt.ism")}));
    ASSERT_EQ(engine->RenameFileSet(Name("appt"), Name("moved")), code::Ok);
    EXPECT_FALSE(engine->FileSetExists(Name("appt")));
    h = Open("moved");
    // The lookup with "K" finds the record stored as "k", so case folding still works after the
    // rename.
    EXPECT_EQ(Read(h, "K"), Fields({"text", 7})) << "records travel with the rename";
    EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
    opened.clear();

    Handle n = CreateOpen("newer", "$%");
    ASSERT_EQ(Put(n, "fresh", {"copy", 8}), code::Ok);
    // The target "moved" is closed at this point. It is the open source set that makes the
    // replacement refused.
    EXPECT_EQ(engine->ReplaceFileSet(Name("newer"), Name("moved")), code::AccessRefused);
    EXPECT_EQ(engine->VMXClose(n), isam::code::Ok);
    opened.clear();
    ASSERT_EQ(engine->ReplaceFileSet(Name("newer"), Name("moved")), code::Ok);
    EXPECT_FALSE(engine->FileSetExists(Name("newer")));
    h = Open("moved");
    // Only the new set's record is left. The old record "k" is gone, so the sets were exchanged as
    // a whole and not merged.
    EXPECT_EQ(Scan(h), QStringList({"fresh"})) << "the new set took the old one's place";
    EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
    opened.clear();
    EXPECT_EQ(engine->VmxKill(Name("MOVED")), code::Ok);
    EXPECT_FALSE(engine->FileSetExists(Name("moved")));
    EXPECT_TRUE(engine->FileSetFiles(Name("moved")).isEmpty());
    EXPECT_EQ(engine->VmxKill(Name("moved")), code::Missing);
}

using ::testing::HasSubstr;

// Runs SQL on a closed file set's database directly, as another program could.
void ExecRaw(const QString& database, const QString& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves just this helper, not the calling test.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql.toStdString();
    // The message was allocated by sqlite3_exec and belongs to the caller. With no error the
    // pointer is null, which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

// The first column of the first row of a query on a closed file set's database.
QString QueryRaw(const QString& database, const QString& sql) {
    sqlite3* db = nullptr;
    // Opened read-only so that a wrong path fails instead of creating an empty database there.
    sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    QString value;
    // If the prepare fails or there is no row, value stays empty; callers that turn it into a
    // number then get 0. The text is copied into value before the statement is finalized, because
    // SQLite's buffer does not outlive it.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

// Changes the first leaf page of b-tree `tree` (as SQLite names it) of a closed database that
// contains `needle`; `damage` edits the page and says whether it found what to change.
bool DamagePage(const QString& database, const QString& tree, const QByteArray& needle,
                const std::function<bool(QByteArray& page)>& damage) {
    // Becomes 0 when the query gives nothing, which the check below turns into a plain false.
    const int pageSize = QueryRaw(database, "PRAGMA page_size").toInt();
    // The dbstat table lists the pages of a b-tree, so the SQLite library in use must be built
    // with it. Only leaf pages are asked for, since the needle is to be found among the entries
    // themselves.
    const QStringList leaves =
        QueryRaw(database, QString("SELECT group_concat(pageno) FROM dbstat WHERE name = '%1' "
                                   "AND pagetype = 'leaf'")
                               .arg(tree))
            .split(u',');
    QFile file(database);
    if (pageSize <= 0 || !file.open(QIODevice::ReadWrite)) return false;
    for (const QString& leaf : leaves) {
        // Pages are numbered from 1, so page 3 of 4096-byte pages starts at byte 8192. Widening
        // before the multiplication keeps the offset from overflowing an int.
        const qint64 at = qint64(leaf.toInt() - 1) * pageSize;
        file.seek(at);
        QByteArray page = file.read(pageSize);
        // Both the search and the edit work on a copy in memory. A page that damage declines is
        // left as it is on disk and the next leaf is tried.
        if (!page.contains(needle) || !damage(page)) continue;
        // Reading moved the file position to the next page, so it has to go back before the write.
        // The edit must keep the page's length: a longer array would run into the following page.
        file.seek(at);
        return file.write(page) == pageSize;
    }
    return false;
}

TEST_P(EngineTest, KeysAreOneKeyOnlyWhenTheyDifferInLetterCaseAlone) {
    struct Case {
        const char* first;
        const char* second;
        bool sameKey;
    };
    const Case cases[] = {
        {"Strauß, Anna", "Strauss, Anna", false},
        {"Strauß, Anna", "STRAUß, ANNA", true},
        {"ẞ", "ß", true},  // the capital sharp s
        {"Iris", "iris", true},
        {"ıris", "Iris", false},  // dotless i
        {"İris", "iris", false},  // dotted capital I
        {"ſ", "S", true},         // long s
        {"σοφός", "ΣΟΦΌΣ", true},
        {"ς", "σ", true},  // final and medial sigma
        {"ǅ", "ǆ", true},  // title case
        {"ﬀ", "FF", false},
        {"\U00010428x", "\U00010400X", true},  // beyond the basic plane, as surrogate pairs
    };
    // Numbers the file sets, so each pair starts with an empty one. Several pairs share a spelling
    // and would meet each other's records in a common set.
    int n = 0;
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.first), b = QString::fromUtf8(c.second);
        SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
        // The second spelling as a key, and as the linked name of a secondary index.
        Handle h = CreateOpen("keys" + QString::number(++n), "$X$");
        ASSERT_EQ(Put(h, a, {"first", a}), code::Ok);
        // Insert-only turns the question whether the keys are equal into a code: Duplicate if the
        // second spelling falls on the first record, Ok if it makes one of its own.
        EXPECT_EQ(Put(h, b, {"second", b}, put::InsertOnly),
                  c.sameKey ? code::Duplicate : code::Ok);
        // For equal keys the refused insert left the first record in place, so a read by the
        // second spelling returns the first spelling as stored.
        EXPECT_EQ(Get(h, 0, op::Exact, b).key, c.sameKey ? a : b);
        if (!c.sameKey) {
            ASSERT_EQ(Put(h, b, {"replaced", b}), code::Ok);
            EXPECT_EQ(Read(h, a), Fields({"first", a})) << "a write of one keeps the other";
            // Index 2 is the secondary index on the second field, which holds the same spelling as
            // the key. The same folding has to apply there, or the walk below would run on into
            // the other name.
            EXPECT_EQ(Get(h, 2, op::Exact, b).key, b);
            EXPECT_EQ(Get(h, 2, op::Next + op::KeyEquals, b).code, code::NoRecord)
                << "the walk of one name does not reach the other's records";
        }
        // Writing "replaced" over the second key adds no record, so two distinct keys still make
        // two records.
        EXPECT_EQ(Scan(h).size(), c.sameKey ? 1 : 2);
    }
}

TEST_P(EngineTest, KeysOrderByUpperCasedBytesAndIgnoreCase) {
    // Upper-casing puts "ab" as AB between A and B. A key sorts before a longer one that starts
    // with it, so 35065 precedes 35065.00000. "Äb" comes last because its first UTF-8 byte is
    // 0xC3, above the ASCII letters.
    Handle h = CreateOpen("appt", "$");
    for (const char* key : {"35066", "35065.43750", "35065", "35065.00000", "b", "A", "Äb", "ab"})
        ASSERT_EQ(Put(h, key, {key}), code::Ok);
    EXPECT_EQ(Scan(h),
              QStringList({"35065", "35065.00000", "35065.43750", "35066", "A", "ab", "b", "Äb"}));
    // One key whatever the letter case: insert refused, replace takes the new spelling.
    EXPECT_EQ(Put(h, "AB", {"upper"}, put::InsertOnly), code::Duplicate);
    // The refused insert must have changed neither the fields nor the stored spelling.
    EXPECT_EQ(Read(h, "aB"), Fields({"ab"}));
    EXPECT_EQ(Put(h, "aB", {"renamed"}, put::Write), code::Ok);
    // The replacing write kept one record but took over the spelling "aB", which is what a read by
    // any other letter case now returns.
    EXPECT_EQ(Get(h, 0, op::Exact, "AB"), (StepResult{0, "aB"}));
    EXPECT_EQ(Get(h, 0, op::Exact, "äB").code, code::Ok);
}

// Scripted walks over one small file: each case is a sequence of reads and what each returns.
struct Step {
    int index;
    // An engine operation, or one of two values private to these scripts: -1 calls VmxBof and -2
    // calls VmxEOF. For both, index and key are not used.
    int operation;
    const char* key;
    int code;
    const char* found;  // primary key found, "" when the read fails
};
struct WalkCase {
    const char* name;
    std::vector<Step> steps;
};

// The handle has one position, shared by its indexes, and it survives failed reads. Switching
// index shows this: an exact read puts it on E in key order; Next on index 2 goes from E (AAA) to
// D (AB); Next on index 0 then goes on from D and finds E again.
TEST_P(EngineTest, ReadOperationsMoveThePositionAsCallersExpect) {
    // Field 2 is a secondary index of width 3; keys sort A < B < … < F.
    Handle h = CreateOpen("walk", "$X3$%");
    // The index values are chosen so that cutting and folding matter: "aaa1", "AAA2" and "aaa" all
    // become AAA, which gives one index value with three records, in the order of their primary
    // keys A, C, E.
    const std::pair<const char*, const char*> records[] = {
        {"A", "aaa1"}, {"B", "b"}, {"C", "AAA2"}, {"D", "ab"}, {"E", "aaa"}, {"F", "c"}};
    for (auto [key, ix] : records) ASSERT_EQ(Put(h, key, {key, ix, 1}), code::Ok);
    // Index 2 order (upper-cased, cut to 3, then primary key): AAA:A C E, AB:D, B:B, C:F.
    const int N = op::Next, P = op::Previous, X = op::Exact;
    // The numbers added to N, P and X are options, and the case names say what they limit. An
    // exact read of "BB" misses between B and C, so Next gives C and Previous gives B. Going back
    // from E with the bound "c" gives D and C, then fails at B without moving there, so a plain
    // Previous still returns B. Going back from B among keys beginning with "a" gives D first and
    // then E, the last of the three AAA records.
    const std::vector<WalkCase> cases = {
        {"exact hit then next", {{0, X, "c", 0, "C"}, {0, N, "", 0, "D"}, {0, P, "", 0, "C"}}},
        {"exact miss positions before the next greater key",
         {{0, X, "BB", 1, ""}, {0, N, "", 0, "C"}}},
        {"exact miss then previous", {{0, X, "BB", 1, ""}, {0, P, "", 0, "B"}}},
        {"miss beyond the end", {{0, X, "Z", 1, ""}, {0, N, "", 1, ""}, {0, P, "", 0, "F"}}},
        {"next past the last", {{0, X, "F", 0, "F"}, {0, N, "", 1, ""}, {0, N, "", 1, ""}}},
        {"previous before the first", {{0, X, "A", 0, "A"}, {0, P, "", 1, ""}}},
        {"index exact returns the first duplicate",
         {{2, X, "aaa", 0, "A"},
          {2, N + 32, "aaa", 0, "C"},
          {2, N + 32, "AAA", 0, "E"},
          {2, N + 32, "aaa", 1, ""},
          {2, N, "", 0, "D"}}},
        {"index keys are cut to their width", {{2, X, "aaa999", 0, "A"}}},
        {"walk of one value stops at the first other value",
         {{2, X, "ab", 0, "D"}, {2, N + 32, "ab", 1, ""}, {2, N + 32, "ab", 1, ""}}},
        {"begins-with forwards",
         {{2, X, "a", 1, ""},
          {2, N + 64, "a", 0, "A"},
          {2, N + 64, "a", 0, "C"},
          {2, N + 64, "a", 0, "E"},
          {2, N + 64, "a", 0, "D"},
          {2, N + 64, "a", 1, ""}}},
        {"begins-with backwards from a later key",
         {{2, X + 8192, "b", 0, "B"}, {2, P + 64, "a", 0, "D"}, {2, P + 64, "a", 0, "E"}}},
        {"at-least backwards ends below the bound",
         {{0, X, "E", 0, "E"},
          {0, P + 2048, "c", 0, "D"},
          {0, P + 2048, "c", 0, "C"},
          {0, P + 2048, "c", 1, ""},
          {0, P, "", 0, "B"}}},
        {"begins-with on the primary key",
         {{0, X, "", 1, ""}, {0, N + 64, "a", 0, "A"}, {0, N + 64, "a", 1, ""}}},
        {"bof and eof",
         {{0, -1, "", 0, ""},
          {0, N, "", 0, "A"},
          {0, -2, "", 0, ""},
          {0, P, "", 0, "F"},
          {2, -2, "", 0, ""},
          {2, P, "", 0, "F"}}},
        {"switching index keeps the record's place",
         {{0, X, "E", 0, "E"}, {2, N, "", 0, "D"}, {0, N, "", 0, "E"}}},
        {"invalid index and operation",
         {{1, X, "A", code::InvalidKey, ""},
          {9, X, "A", code::InvalidKey, ""},
          {0, 3, "A", code::InvalidKey, ""}}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each script starts before the first record, so no case depends on where the one before
        // it stopped.
        ASSERT_EQ(engine->VmxBof(h), code::Ok);
        int stepNo = 0;
        for (const Step& s : c.steps) {
            ++stepNo;
            StepResult got;
            if (s.operation == -1)
                got = {engine->VmxBof(h), ""};
            else if (s.operation == -2)
                got = {engine->VmxEOF(h), ""};
            else
                got = Get(h, s.index, s.operation, s.key);
            // The whole result is compared, so a failed step must also come back without a key.
            EXPECT_EQ(got, (StepResult{s.code, s.found})) << "step " << stepNo;
        }
    }
}

TEST_P(EngineTest, FoundKeysAndKeysOnlyReads) {
    Handle h = CreateOpen("todo", "$X11$");
    ASSERT_EQ(Put(h, "A - Call\tJanuary 05, 1996", {"Call", "35069n"}), code::Ok);
    QString ik, pk;
    // Filled beforehand, so the test can tell a record that was left alone from one that was
    // overwritten with nothing.
    Fields rec{"untouched"};
    // Looked up as "35069N" but stored as "35069n": the index key returned comes from the record,
    // not from the caller's argument or the folded copy.
    ASSERT_EQ(engine->VMXGet(h, 2, op::Exact + op::KeysOnly, "35069N", ik, pk, rec), code::Ok);
    EXPECT_EQ(ik, "35069n") << "the index key comes back as written";
    EXPECT_EQ(pk, "A - Call\tJanuary 05, 1996");
    EXPECT_EQ(rec, Fields({"untouched"}));
    ASSERT_EQ(engine->VMXGet(h, 2, op::Exact + op::FillRecord, "35069n", ik, pk, rec), code::Ok);
    EXPECT_EQ(rec, Fields({"Call", "35069n"}));
    ASSERT_EQ(
        engine->VMXGet(h, 0, op::Exact + op::KeysOnly, "a - call\tjanuary 05, 1996", ik, pk, rec),
        code::Ok);
    // On index 0 the index key and the primary key are the same thing, both in the stored
    // spelling.
    EXPECT_EQ(ik, pk);
    rec = {"kept"};
    EXPECT_EQ(engine->VMXGet(h, 0, op::Exact, "nothing", ik, pk, rec), code::NoRecord);
    EXPECT_EQ(rec, Fields({"kept"})) << "a failed read leaves the record alone";
}

TEST_P(EngineTest, WalkOfOneIndexKeyEndsAsAReadOfTheNextRecordWould) {
    Handle h = CreateOpen("walk", "$X$");
    ASSERT_EQ(Put(h, "a", {"a", "Red"}), code::Ok);
    ASSERT_EQ(Put(h, "b", {"b", "Red"}), code::Ok);
    ASSERT_EQ(Put(h, "c", {"c", "Blue"}), code::Ok);  // index order: c (BLUE), a, b (RED)
    // A keys-only step served from the whole records an exact read fetched still finds the
    // record's index key.
    QString ik, pk;
    Fields rec;
    // "Red" is shared by a and b, and the read stops at the lower primary key, a. The walk that
    // follows therefore has exactly one more record to give.
    ASSERT_EQ(engine->VMXGet(h, 2, op::Exact, "red", ik, pk, rec), code::Ok);
    ASSERT_EQ(engine->VMXGet(h, 2, op::Next + op::KeyEquals + op::KeysOnly, "red", ik, pk, rec),
              code::Ok);
    EXPECT_EQ(pk, "b");
    EXPECT_EQ(ik, "Red");
    // The last key of the index: the end of its walk is the end of the index, however many
    // records the key has.
    EXPECT_EQ(Get(h, 2, op::Next + op::KeyEquals, "red").code, code::NoRecord);
    // The failed step went past the end of the index, so one step back lands on b. Had the
    // position stayed on b, Previous would have returned a.
    EXPECT_EQ(Get(h, 2, op::Previous).key, "b");
    // A key with records after it: the position stays on the key's last record.
    ASSERT_EQ(Get(h, 2, op::Exact, "blue").key, "c");
    EXPECT_EQ(Get(h, 2, op::Next + op::KeyEquals, "blue").code, code::NoRecord);
    // The contrast to the end of the index above: here the failed step left the position on c, and
    // a comes directly after it. Had the walk moved on to a before failing, this read would skip
    // to b.
    EXPECT_EQ(Get(h, 2, op::Next).key, "a");
}

TEST_P(EngineTest, PutModesDeleteAndFieldTypes) {
    // Four fields: text, whole number, floating point, and text of fixed width 4. The last is
    // padded with blanks or cut, so "xy" is read back as "xy" and two blanks, and "long text" as
    // "long".
    Handle h = CreateOpen("types", "$%#$*4");
    struct Case {
        const char* what;
        int mode;
        const char* key;
        Fields record;
        int code;
        // Left empty where there is nothing to read back; the loop then checks the code alone.
        Fields stored;  // what the key reads back afterwards
    };
    // The cases run in order on one file and build on each other: "K" is refused because "k" was
    // inserted before it, and "new" is missing for the replace but free for the insert after it.
    const Case cases[] = {
        {"write inserts", put::Write, "k", {"a", 1, 1.5, "xy"}, 0, {"a", 1, 1.5, "xy  "}},
        {"insert-only refuses an existing key",
         put::InsertOnly,
         "K",
         {"b", 2, 2.5, "z"},
         2,
         {"a", 1, 1.5, "xy  "}},
        {"write replaces",
         put::Write,
         "k",
         {"c", -3, 0.25, "long text"},
         0,
         {"c", -3, 0.25, "long"}},
        {"replace-only replaces",
         put::ReplaceOnly,
         "k",
         {"d", 4, 4.0, ""},
         0,
         {"d", 4, 4.0, "    "}},
        {"replace-only needs the key", put::ReplaceOnly, "new", {"e", 5, 5.0, ""}, 1, {}},
        {"insert-only inserts",
         put::InsertOnly,
         "new",
         {"f", 6, 6.0, "q"},
         0,
         {"f", 6, 6.0, "q   "}},
        {"empty key", put::Write, "", {"g", 7, 7.0, ""}, 6, {}},
        {"wrong field count", put::Write, "short", {"h"}, 6, {}},
        {"unknown put mode", 3, "k3", {"i", 0, 0.0, ""}, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Put(h, c.key, c.record, c.mode), c.code);
        if (!c.stored.isEmpty()) {
            EXPECT_EQ(Read(h, c.key), c.stored);
        }
    }
    // Deleting folds the key as reading does, so "K" removes "k" and the second delete finds
    // nothing.
    EXPECT_EQ(engine->VMXDelete(h, "K"), code::Ok);
    EXPECT_EQ(engine->VMXDelete(h, "k"), code::NoRecord);
    // Also shows that the puts with an empty key, a wrong field count and an unknown mode stored
    // nothing.
    EXPECT_EQ(Scan(h), QStringList({"new"}));
    // Text of any length and any character survives.
    const QString odd =
        QString("semi;colon 'quote' \"dq\" | bar\n\t") + QChar(0x263A) + QString(5000, 'n');
    // The same text of more than 5000 characters serves as key and as field, so neither may be
    // shortened and no character may be taken as a separator or as SQL.
    ASSERT_EQ(Put(h, odd, {odd, 0, 0.0, ""}), code::Ok);
    EXPECT_EQ(Read(h, odd).value(0).toString(), odd);
}

TEST_P(EngineTest, PutManyPutsEachItemAsAPutWouldInOneStep) {
    Handle h = CreateOpen("batch", "$%X$");
    ASSERT_EQ(Put(h, "old", {"kept", 1, "i"}), code::Ok);
    ASSERT_EQ(Put(h, "swap", {"before", 2, "i"}), code::Ok);
    struct Case {
        const char* what;
        PutItem item;
        int code;
        Fields stored;  // what the key reads back afterwards; empty: not there
    };
    // The table is the batch: its items are sent in this order in a single call. That order
    // matters for "ins", whose first insert takes the key and makes the second one a duplicate,
    // though neither was stored before the batch began.
    const Case cases[] = {
        {"write inserts", {"new", {"n", 3, "Ix"}, put::Write}, 0, {"n", 3, "Ix"}},
        {"insert-only refuses an existing key (any case)",
         {"OLD", {"lost", 4, "j"}, put::InsertOnly},
         2,
         {"kept", 1, "i"}},
        {"insert-only inserts", {"ins", {"i", 5, "j"}, put::InsertOnly}, 0, {"i", 5, "j"}},
        {"replace-only replaces",
         {"swap", {"after", 6, "k"}, put::ReplaceOnly},
         0,
         {"after", 6, "k"}},
        {"replace-only needs the key", {"none", {"x", 7, ""}, put::ReplaceOnly}, 1, {}},
        {"empty key", {"", {"x", 8, ""}, put::Write}, 6, {}},
        {"wrong field count", {"short", {"x"}, put::Write}, 6, {}},
        {"unknown put mode", {"mode", {"x", 9, ""}, 3}, 6, {}},
        {"a key twice in one batch: the second insert is refused",
         {"ins", {"again", 10, ""}, put::InsertOnly},
         2,
         {"i", 5, "j"}},
    };
    QList<PutItem> items;
    for (const Case& c : cases) items.push_back(c.item);
    QList<int> codes;
    // The call as a whole is Ok even though some items are refused; what became of each item is in
    // codes, in the order of the items.
    ASSERT_EQ(engine->VMXPutMany(h, items, codes), code::Ok);
    // Must hold before the loop, which reads codes by the items' index.
    ASSERT_EQ(codes.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(codes[i], cases[i].code);
        if (!cases[i].stored.isEmpty()) {
            // Read after the whole batch has run, so for "OLD" and the repeated "ins" it shows
            // that the refused item left the earlier record as it was.
            EXPECT_EQ(Read(h, cases[i].item.key), cases[i].stored);
        }
    }
    // The four keys are the two from before and the two inserted; the refused items left no record
    // behind.
    EXPECT_EQ(Scan(h), QStringList({"ins", "new", "old", "swap"}));
    EXPECT_EQ(Get(h, 3, op::Exact, "ix"), (StepResult{0, "new"})) << "index columns are kept";
    // The peer prints the code and then the first field. The set is still open here and has not
    // been flushed, so the batch was committed by the call itself.
    EXPECT_EQ(Peer::Run({"get", Name("batch"), "new"}), "0 n") << "visible to other programs";
    // A batch left for the next flush to sync is committed all the same.
    ASSERT_EQ(
        engine->VMXPutMany(h, {{"later", {"l", 11, ""}, put::Write}}, codes, Durability::AtFlush),
        code::Ok);
    EXPECT_EQ(Peer::Run({"get", Name("batch"), "later"}), "0 l");
    EXPECT_EQ(engine->VMXFlush(h), code::Ok);

    // An empty batch, or one of refused items only, writes nothing and is no failure.
    EXPECT_EQ(engine->VMXPutMany(h, {}, codes), code::Ok);
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(engine->VMXPutMany(h, {{"", {"x", 1, ""}, put::Write}}, codes), code::Ok);
    EXPECT_EQ(codes, QList<int>({code::InvalidKey}));
    EXPECT_EQ(engine->VMXPutMany(kNoHandle, {{"k", {"x", 1, ""}, put::Write}}, codes),
              code::BadHandle);
}

// A large batch writes runs of alike records several to a statement and leaves empty fields
// unbound; whatever the grouping, the file must end up as the same puts one by one leave it.
TEST_P(EngineTest, PutManyOfManyRecordsStoresWhatSinglePutsStore) {
    const QString format = "$%X$$";
    Handle batch = CreateOpen("many", format);
    Handle single = CreateOpen("one", format);
    QList<PutItem> items;
    // The first field is empty for 0 to 24, 40 to 64, 80 to 104 and 120 to 144, and filled between
    // them. The last field is filled at 0, 37, 74, 111 and 148 alone. This gives runs of alike
    // records with single items of another shape in them.
    for (int i = 0; i < 150; ++i) {
        const QString n = QString::number(i);
        // Runs of one shape, broken now and then by another shape or another mode.
        Fields f{i % 40 < 25 ? "" : "text " + n, i, "ix" + n, i % 37 == 0 ? "seven" : ""};
        // Items 60 and 61 interrupt a run with two inserts that succeed. Item 90 asks to replace
        // "key 90", which does not exist yet, and so must be refused in the middle of a run.
        int mode = put::Write;
        if (i == 60 || i == 61) mode = put::InsertOnly;
        if (i == 90) mode = put::ReplaceOnly;
        // Keys come back: inside a run the later record wins, as a later put would.
        const QString key = i % 50 == 49 ? "key " + QString::number(i - 5) : "key " + n;
        // Item 49 writes "key 44" again and item 99 writes "key 94" again, each with the shape of
        // the record it repeats. Item 149 repeats "key 144" with a filled first field where the
        // earlier one was empty, so there the repeat crosses into another run.
        items.push_back({key, f, mode});
    }
    // Replaces a record that exists only because of an earlier item of the same batch.
    items.push_back({"key 10", {"", -1, "", "replaced"}, put::ReplaceOnly});
    items.push_back({"KEY 3", {"upper", 1, "", ""}, put::InsertOnly});  // exists: refused
    QList<int> codes;
    ASSERT_EQ(engine->VMXPutMany(batch, items, codes), code::Ok);
    QList<int> singleCodes;
    for (const PutItem& item : items)
        singleCodes.push_back(Put(single, item.key, item.record, item.putMode));
    // Compares refusals too: the same items must be turned down with the same codes whether they
    // come in one batch or singly.
    EXPECT_EQ(codes, singleCodes);

    const QStringList keys = Scan(single);
    // Stops the test if the key lists differ, because the loop below reads each key from both
    // sets.
    ASSERT_EQ(Scan(batch), keys);
    for (const QString& key : keys)
        EXPECT_EQ(Read(batch, key), Read(single, key)) << qPrintable(key);
    EXPECT_EQ(Scan(batch, 3), Scan(single, 3)) << "index columns";
}

TEST_P(EngineTest, PutManyWritesAllOrNothing) {
    Handle h = CreateOpen("whole", "$");
    ASSERT_EQ(Put(h, "a", {"a"}), code::Ok);
    const QList<PutItem> items{{"b", {"b"}, put::Write}, {"c", {"c"}, put::InsertOnly}};
    QList<int> codes;
    {
        // Another program holds the write lock: busy at once, nothing written.
        Peer peer({"hold-write", Name("whole")});
        // "ready" tells that the lock is held. Without waiting for it the batch could get in first
        // and succeed.
        ASSERT_EQ(peer.ReadLine(), "ready");
        EXPECT_EQ(engine->VMXPutMany(h, items, codes), code::Busy);
        // When the batch as a whole fails, each item carries the failure's code, so a caller that
        // looks at the items alone does not take one for stored.
        EXPECT_EQ(codes, QList<int>({code::Busy, code::Busy}));
    }
    EXPECT_EQ(Scan(h), QStringList({"a"}));
    // The peer ended with the block above and took its lock with it; the same batch now goes
    // through, so the refused attempt left nothing that stands in its way.
    EXPECT_EQ(engine->VMXPutMany(h, items, codes), code::Ok);
    EXPECT_EQ(codes, QList<int>({0, 0}));
    EXPECT_EQ(Scan(h), QStringList({"a", "b", "c"}));

    EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
    opened.clear();
    Handle r = Open("whole", Read_Only_Shared);
    // The handle's mode refuses the batch before any item is looked at for itself, and the code is
    // again given for each item.
    EXPECT_EQ(engine->VMXPutMany(r, {{"d", {"d"}, put::Write}}, codes), code::ReadOnly);
    EXPECT_EQ(codes, QList<int>({code::ReadOnly}));
    EXPECT_EQ(Scan(r), QStringList({"a", "b", "c"}));
}

TEST_P(EngineTest, KilledBatchWriterLeavesWholeBatchesOnly) {
    // Large enough that a kill can fall inside a batch. The helper gets the same number, so it is
    // also the count expected for a whole batch.
    constexpr int kBatch = 2000;
    CreateOpen("batches", "$$");
    EXPECT_EQ(engine->VMXClose(opened.back()), isam::code::Ok);
    opened.clear();
    QProcess writer;
    writer.start(QString::fromLocal8Bit(qgetenv("ORAVEL_TEST_HELPER")),
                 {"batch-forever", Name("batches"), QString::number(kBatch)});
    ASSERT_TRUE(writer.waitForStarted());
    QStringList done;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> at;  // when each batch was reported
    // Five reported batches give a time to go by. The loop also ends if the writer stops by
    // itself, and the count is checked after the kill.
    while (done.size() < 5 && writer.state() == QProcess::Running) {
        if (!writer.canReadLine()) writer.waitForReadyRead(5000);
        while (writer.canReadLine()) {
            done << QString::fromLocal8Bit(writer.readLine()).trimmed();
            // In nanoseconds. The sleep below takes the last interval divided by 2000, which is
            // half of it in microseconds: 40,000,000 ns between two reports gives 20,000 µs, or 20
            // ms.
            at.push_back(clock.nsecsElapsed());
        }
    }
    // Halfway through the next batch, as long as the last one took.
    if (at.size() >= 2)
        QThread::usleep(std::max<qint64>(1, (at.back() - at[at.size() - 2]) / 2000));
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    // A batch reported between the last line read and the kill is thrown away here. It is not
    // demanded below, but if it is in the file it still has to be whole.
    writer.readAllStandardOutput();
    ASSERT_GE(done.size(), 5);
    Handle h = Open("batches");
    std::map<QString, int> perBatch;
    // The part of the key before the first hyphen names its batch and must equal the line the
    // writer printed for it.
    for (const QString& key : Scan(h)) ++perBatch[key.section(u'-', 0, 0)];
    // Asking the map for a batch that is not there adds it with a count of 0, so a lost batch
    // fails here.
    for (const QString& b : done)
        EXPECT_EQ(perBatch[b], kBatch) << "reported batch " << b.toStdString();
    for (const auto& [b, count] : perBatch)
        EXPECT_EQ(count, kBatch) << "batch " << b.toStdString() << " is all there or not at all";
}

TEST_P(EngineTest, FixedWidthIndexMatchesWithoutPadding) {
    Handle h = CreateOpen("infodocs", "X$*100,$,$,$");
    ASSERT_EQ(Put(h, "0000000001", {"Smith", "Letter", "/tmp/a", ""}), code::Ok);
    ASSERT_EQ(Put(h, "0000000002", {"Smith", "Memo", "/tmp/b", ""}), code::Ok);
    ASSERT_EQ(Put(h, "0000000003", {"Smithers", "Other", "/tmp/c", ""}), code::Ok);
    // The stored value is padded to 100 characters, yet the bare name finds it: padding plays no
    // part in the comparison.
    EXPECT_EQ(Get(h, 1, op::Exact, "smith"), (StepResult{0, "0000000001"}));
    EXPECT_EQ(Get(h, 1, op::Next + op::KeyEquals, "smith"), (StepResult{0, "0000000002"}));
    // "Smithers" comes next in the index and begins with the same letters, but it is another value
    // and the walk has to end before it.
    EXPECT_EQ(Get(h, 1, op::Next + op::KeyEquals, "smith").code, code::NoRecord);
    EXPECT_EQ(Read(h, "0000000001").value(0).toString().size(), 100);
}

TEST_P(EngineTest, EmptyFileAndInfoAndNotes) {
    Handle h = CreateOpen("empty", "%$$$$$$X50$%X11$$$");
    // An empty file has no first or last record to stand before, so both calls answer NoRecord.
    // Scan relies on this to return an empty list.
    EXPECT_EQ(engine->VmxBof(h), code::NoRecord);
    EXPECT_EQ(engine->VmxEOF(h), code::NoRecord);
    EXPECT_EQ(Get(h, 0, op::Exact, "35065").code, code::NoRecord);
    // Field 10 is the one marked X11, so the index is valid and the answer is that no record was
    // found, not InvalidKey.
    EXPECT_EQ(Get(h, 10, op::Exact, "35065").code, code::NoRecord);
    EXPECT_EQ(Get(h, 0, op::Next).code, code::NoRecord);
    FileInfo info;
    ASSERT_EQ(engine->VmxInfo(h, info), code::Ok);
    EXPECT_EQ(info.Record_Count, 0);
    EXPECT_EQ(info.Format_Text, "%$$$$$$X50$%X11$$$");

    // Set beforehand to show that a failed read of a note empties the value. This differs from
    // VMXGet, which leaves the caller's record alone when it fails.
    QString value = "stale";
    EXPECT_EQ(engine->VMXReadNote(h, "Version", value), code::NoRecord);
    EXPECT_EQ(value, "");
    EXPECT_EQ(engine->VMXWriteNote(h, "Version", "4.7"), code::Ok);
    // A second write under the same name replaces the note, as the read of "4.8" shows.
    EXPECT_EQ(engine->VMXWriteNote(h, "Version", "4.8"), code::Ok);
    EXPECT_EQ(engine->VMXWriteNote(h, "Owner", "John Smith's Data"), code::Ok);
    EXPECT_EQ(engine->VMXReadNote(h, "Version", value), code::Ok);
    EXPECT_EQ(value, "4.8");
    // Note names ignore letter case as keys do. The apostrophe in the value has to come through
    // unchanged.
    EXPECT_EQ(engine->VMXReadNote(h, "owner", value), code::Ok);
    EXPECT_EQ(value, "John Smith's Data");

    const Fields appt{1, "January 05, 1996", "10:30 AM", "11:00 AM", "Meet", "red", "", "",
                      1, "35069.43750",      "00:00",    ""};
    ASSERT_EQ(Put(h, "35069.43750", appt), code::Ok);
    ASSERT_EQ(engine->VmxInfo(h, info), code::Ok);
    // The notes written above are not counted as records.
    EXPECT_EQ(info.Record_Count, 1);
    EXPECT_EQ(engine->VMXFlush(h), code::Ok);
}

TEST_P(EngineTest, WritesThroughOneHandleShowInAWalkOfAnother) {
    Handle writer = CreateOpen("shared", "$");
    Handle reader = Open("shared");
    for (const char* k : {"a", "b", "c", "d"}) ASSERT_EQ(Put(writer, k, {k}), code::Ok);
    EXPECT_EQ(Get(reader, 0, op::Exact, "a").code, code::Ok);
    EXPECT_EQ(Get(reader, 0, op::Next).key, "b");
    // The reader stands on b and may already have fetched the records after it. The deleted c must
    // not appear and the new bb must, so what was fetched ahead cannot be used once another handle
    // has written.
    ASSERT_EQ(engine->VMXDelete(writer, "c"), code::Ok);
    ASSERT_EQ(Put(writer, "bb", {"bb"}), code::Ok);
    EXPECT_EQ(Get(reader, 0, op::Next).key, "bb");
    EXPECT_EQ(Get(reader, 0, op::Next).key, "d");
}

TEST_P(EngineTest, LongWalksSeeEveryRecordOnceInBothDirections) {
    Handle h = CreateOpen("long", "$X4$");
    QStringList keys;
    // Zero-padded to five digits, so the order as text is the order of the numbers and the list
    // built here is the expected walk.
    for (int i = 0; i < 1500; ++i) {
        const QString key = QString("k%1").arg(i, 5, 10, QChar('0'));
        keys << key;
        ASSERT_EQ(Put(h, key, {key, QString::number(i % 7)}), code::Ok);
    }
    EXPECT_EQ(Scan(h), keys);
    QStringList backwards;
    ASSERT_EQ(engine->VmxEOF(h), code::Ok);
    for (StepResult r; (r = Get(h, 0, op::Previous)).code == code::Ok;) backwards << r.key;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, keys);
    // One index value at a time, through many batches.
    int walked = 0;
    for (StepResult r = Get(h, 2, op::Exact, "3"); r.code == code::Ok;
         r = Get(h, 2, op::Next + op::KeyEquals, "3"))
        ++walked;
    // 1500 is 7 × 214 + 2, so the remainders 0 and 1 occur 215 times and the others, 3 among them,
    // 214 times.
    EXPECT_EQ(walked, 214);

    // Changes ahead of a walk in full swing show up in it.
    Handle other = Open("long");
    ASSERT_EQ(engine->VmxBof(h), code::Ok);
    // The walk now stands on keys[699], and the changes below fall directly ahead of it: keys[700]
    // is removed, and "k00701a" sorts between k00701 and k00702.
    for (int i = 0; i < 700; ++i) ASSERT_EQ(Get(h, 0, op::Next).key, keys[i]);
    ASSERT_EQ(engine->VMXDelete(other, keys[700]), code::Ok);
    ASSERT_EQ(Put(other, "k00701a", {"new", "x"}), code::Ok);
    EXPECT_EQ(Get(h, 0, op::Next).key, keys[701]);
    EXPECT_EQ(Get(h, 0, op::Next).key, "k00701a");
    EXPECT_EQ(Get(h, 0, op::Next).key, keys[702]);
}

TEST_P(EngineTest, DatabaseModesAndAdvisoryLocks) {
    CreateOpen("locks", "$");
    EXPECT_EQ(engine->VMXClose(opened.back()), isam::code::Ok);
    opened.clear();
    struct Case {
        int held;  // mode another program holds
        int mode;  // mode we ask for
        int code;
    };
    // Two shared modes go together whatever each of them does. An exclusive mode on either side
    // means refusal, even when both only want to read.
    const Case cases[] = {
        {Read_Write_Shared, Read_Write_Shared, 0},    {Read_Write_Shared, Read_Only_Shared, 0},
        {Read_Write_Shared, Read_Write_Exclusive, 3}, {Read_Write_Shared, Read_Only_Exclusive, 3},
        {Read_Only_Shared, Read_Write_Shared, 0},     {Read_Write_Exclusive, Read_Write_Shared, 3},
        {Read_Write_Exclusive, Read_Only_Shared, 3},  {Read_Only_Exclusive, Read_Only_Shared, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", asked " << c.mode);
        Peer peer({"open", Name("locks"), QString::number(c.held)});
        // The peer prints the code of its own open. Reading it makes sure the mode is held before
        // the open under test, which would otherwise find the set free.
        ASSERT_EQ(peer.ReadLine(), "0");
        Handle h = kNoHandle;
        EXPECT_EQ(engine->VMXOpen(Name("locks"), 0, c.mode, h), c.code);
        // Closed within the round, and the peer ends with it, so the next pair of modes starts
        // with nobody holding the set.
        if (h != kNoHandle) {
            EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        }
    }
    // Within one program two handles conflict the same way.
    Handle a = Open("locks", Read_Write_Exclusive);
    Handle b = kNoHandle;
    EXPECT_EQ(engine->VMXOpen(Name("locks"), 0, Read_Write_Shared, b), code::AccessRefused);
    EXPECT_EQ(engine->VMXClose(a), isam::code::Ok);
    opened.clear();
    // The same request was refused while a was open, so closing an exclusive handle must give up
    // its hold at once.
    EXPECT_EQ(engine->VMXOpen(Name("locks"), 0, Read_Write_Shared, b), code::Ok);
    EXPECT_EQ(engine->VMXClose(b), isam::code::Ok);
}

TEST_P(EngineTest, ReadOnlyModesCannotWrite) {
    Handle w = CreateOpen("ro", "$");
    ASSERT_EQ(Put(w, "kept", {"kept"}), code::Ok);
    for (int mode : {Read_Only_Shared, Read_Only_Exclusive}) {
        // The shared mode is tried with the writer still open. An exclusive open would be refused
        // next to it, so the writer is closed before the second round.
        if (mode == Read_Only_Exclusive) {
            EXPECT_EQ(engine->VMXClose(w), isam::code::Ok);
            opened.clear();
        }
        Handle r = Open("ro", mode);
        EXPECT_EQ(Read(r, "kept"), Fields({"kept"}));
        EXPECT_EQ(Put(r, "new", {"new"}), code::ReadOnly);
        // The key exists, so the refusal comes from the mode and not from a missing record.
        EXPECT_EQ(engine->VMXDelete(r, "kept"), code::ReadOnly);
        EXPECT_EQ(engine->VMXWriteNote(r, "Owner", "x"), code::ReadOnly);
        EXPECT_EQ(Scan(r), QStringList({"kept"}));
        EXPECT_EQ(engine->VMXClose(r), isam::code::Ok);
        opened.erase(std::find(opened.begin(), opened.end(), r));
    }
}

TEST_P(EngineTest, BusyIsAnsweredAtOnceNotWaitedOut) {
    Handle h = CreateOpen("busy", "$");
    ASSERT_EQ(Put(h, "a", {"a"}), code::Ok);
    Peer peer({"hold-write", Name("busy")});
    ASSERT_EQ(peer.ReadLine(), "ready");
    EXPECT_EQ(Put(h, "b", {"b"}), code::Busy);
    EXPECT_EQ(engine->VMXDelete(h, "a"), code::Busy);
    EXPECT_EQ(engine->VMXWriteNote(h, "Version", "4.8"), code::Busy);
    EXPECT_EQ(Read(h, "a"), Fields({"a"})) << "reading goes on while another program writes";
    // Ends the peer and with it the lock; the put after it shows that Busy was a passing answer
    // and the handle is still good.
    peer.Stop();
    EXPECT_EQ(Put(h, "b", {"b"}), code::Ok);
}

TEST_P(EngineTest, EveryPutIsVisibleToOtherProgramsAtOnce) {
    Handle h = CreateOpen("visible", "$$");
    ASSERT_EQ(Put(h, "mine", {"written here", ""}), code::Ok);
    // The peer asks for "MINE" and finds "mine", so another program gets the same folding.
    EXPECT_EQ(Peer::Run({"get", Name("visible"), "MINE"}), "0 written here");
    // And the other way round, also in the middle of a walk that read ahead.
    for (const char* k : {"a", "b", "c"}) ASSERT_EQ(Put(h, k, {k, ""}), code::Ok);
    EXPECT_EQ(Get(h, 0, op::Exact, "a").code, code::Ok);
    EXPECT_EQ(Get(h, 0, op::Next).key, "b");
    EXPECT_EQ(Peer::Run({"put", Name("visible"), "bb", "theirs"}), "0");
    QThread::msleep(30);
    // The other program's bb lies between b and c. A walk that went on from records it had read
    // ahead would return c here.
    EXPECT_EQ(Get(h, 0, op::Next).key, "bb");
    EXPECT_EQ(Read(h, "bb").value(0).toString(), "theirs");
}

TEST_P(EngineTest, ProgramsWritingAtOnceLoseNothing) {
    CreateOpen("contended", "$$");
    // Both peers run at the same time on one set, with their own key prefix and 300 records each.
    // They meet each other's locks and have to get every put through all the same.
    Peer a({"put-many", Name("contended"), "a", "300"});
    Peer b({"put-many", Name("contended"), "b", "300"});
    EXPECT_EQ(a.ReadLine(), "300");
    EXPECT_EQ(b.ReadLine(), "300");
    FileInfo info;
    int c;
    // A peer closing its connection may hold a lock for a moment: busy is a fair answer.
    while ((c = engine->VmxInfo(opened.back(), info)) == code::Busy) QThread::msleep(1);
    ASSERT_EQ(c, code::Ok);
    // 300 from each peer. A write lost or overwritten by the other would make the count smaller.
    EXPECT_EQ(info.Record_Count, 600);
}

TEST_P(EngineTest, KilledWriterLeavesEveryFlushedRecord) {
    CreateOpen("killed", "$");
    EXPECT_EQ(engine->VMXClose(opened.back()), isam::code::Ok);
    opened.clear();
    QProcess writer;
    writer.start(QString::fromLocal8Bit(qgetenv("ORAVEL_TEST_HELPER")),
                 {"write-forever", Name("killed")});
    ASSERT_TRUE(writer.waitForStarted());
    QStringList flushed;
    // Each line is the key of a record the writer had flushed before it printed it. Two hundred of
    // them are collected while it goes on writing, so the kill hits a busy writer.
    while (flushed.size() < 200 && writer.state() == QProcess::Running) {
        if (!writer.canReadLine()) writer.waitForReadyRead(5000);
        while (writer.canReadLine()) flushed << QString::fromLocal8Bit(writer.readLine()).trimmed();
    }
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    writer.readAllStandardOutput();  // lines written after the last one read are not counted
    ASSERT_GE(flushed.size(), 200);
    // Open expects Ok, so the killed writer must not have left the set in a state that needs
    // repair by hand.
    Handle h = Open("killed");
    for (const QString& key : flushed)
        EXPECT_EQ(Get(h, 0, op::Exact, key).code, code::Ok) << key.toStdString();
}

TEST_P(EngineTest, FullDiskIsCodeEleven) {
    // A small file system of its own, in a private mount namespace, fills up for real.
    const QString mount = Name("small");
    QDir().mkpath(mount);
    // unshare -rm gives the shell a user and mount namespace of its own, where it may mount
    // without being root, and the mount goes away with it. exec puts the helper in the shell's
    // place, so the exit code seen here is the helper's.
    const QString script =
        QString("mount -t tmpfs -o size=1m tmpfs '%1' && exec '%2' fill '%1/full'")
            .arg(mount, QString::fromLocal8Bit(qgetenv("ORAVEL_TEST_HELPER")));
    QProcess shell;
    shell.start("unshare", {"-rm", "sh", "-c", script});
    if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
        GTEST_SKIP() << "no private mount namespace here: "
                     << shell.readAllStandardError().toStdString();
    const QStringList out = QString::fromLocal8Bit(shell.readAllStandardOutput()).split(' ');
    // The helper prints seven words divided by blanks. The first is the code of the put that
    // failed, the third that of opening again, the fifth the number of records found and the
    // seventh the number of puts that succeeded. The last word still carries the newline, hence
    // the trimming.
    ASSERT_EQ(out.size(), 7) << out.join(' ').toStdString();
    EXPECT_EQ(out[0], "11");
    EXPECT_EQ(out[2], "0") << "the file set opens again after the disk filled";
    EXPECT_GT(out[6].trimmed().toInt(), 10);
    EXPECT_EQ(out[4], out[6].trimmed()) << "every put that succeeded is kept, no other";
}

TEST_P(EngineTest, DamagedOrForeignFilesAreRefusedUntouched) {
    // A valid file set to damage.
    Handle h = CreateOpen("good", "$");
    // Enough text to spread over many pages, so that cutting the file in half below loses whole
    // pages.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(Put(h, QString::number(i), {QString(100, 'x')}), code::Ok);
    EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
    opened.clear();
    QFile good(Name("good.isd"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = good.readAll();
    good.close();

    auto write = [&](const QString& file, const QByteArray& bytes) {
        QFile f(Name(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("text.isd", "This is not a database at all, just some text.\n");
    // SQLite itself takes a file of no length for a new, empty database, so the engine has to
    // refuse this one by a check of its own.
    write("empty.isd", "");
    write("truncated.isd", goodBytes.left(goodBytes.size() / 2));
    // The header of a SQLite file is 100 bytes long, so this file starts correctly and then has no
    // page to go with it.
    write("header.isd", goodBytes.left(100));
    {
        // A sound database, but without the engine's tables. It must be refused as well, and left
        // as it was.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(Name("foreign.isd")).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE people(name TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    for (const char* name : {"text", "empty", "truncated", "header", "foreign"}) {
        SCOPED_TRACE(name);
        QFile f(Name(QString(name) + ".isd"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        Handle d = kNoHandle;
        const int c = engine->VMXOpen(Name(name), 0, Read_Write_Shared, d);
        EXPECT_EQ(c, code::Damaged);
        EXPECT_EQ(d, kNoHandle);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the file is left exactly as it was";
        // Opening a database can leave a log beside it even if the data file is unchanged; that
        // counts as a trace too.
        EXPECT_FALSE(QFile::exists(Name(QString(name) + ".isd-wal")));
        EXPECT_EQ(engine->VMXCreate(Name(name), 125, 8192, 0, 0, "$"), code::Duplicate)
            << "never recreated over the user's file";
    }
}

// A set whose keys were folded with the full upper-case mapping ("ß" as "SS"), as the files
// of earlier versions are.
TEST_P(EngineTest, SetsKeyedTheOldWayAreRekeyedWhenOpenedAlone) {
    CreateOpen("old", "$X$");
    EXPECT_EQ(engine->VMXClose(opened.back()), isam::code::Ok);
    opened.clear();
    const QString db = Name("old.isd");
    // Puts the closed set back to schema 1 and adds rows keyed as that schema did: ukey holds the
    // folded key and x2 the folded second field. "Strauß" is stored as STRAUSS and "ıldız" as
    // ILDIZ, neither of which the present folding would produce.
    ExecRaw(db,
            "UPDATE isam_info SET value = '1' WHERE name = 'schema';"
            "INSERT INTO records(ukey, key, f1, f2, x2) VALUES"
            " ('STRAUSS, ANNA', 'Strauß, Anna', 'anna', 'Strauß, Anna', 'STRAUSS, ANNA'),"
            " ('ILDIZ', 'ıldız', 'star', 'ıldız', 'ILDIZ'),"
            " ('IRIS', 'Iris', 'iris', 'Iris', 'IRIS')");
    auto schema = [&] { return QueryRaw(db, "SELECT value FROM isam_info WHERE name = 'schema'"); };

    // Read-only, and while another program has it open, the set is read as it was written.
    {
        Handle r = Open("old", Read_Only_Shared);
        // The lookup has to fold by the file's own schema. Folded the new way, the key would be
        // STRAUß, ANNA and miss the stored STRAUSS, ANNA.
        EXPECT_EQ(Get(r, 0, op::Exact, "strauß, anna").key, "Strauß, Anna");
        EXPECT_EQ(Get(r, 2, op::Exact, "STRAUß, ANNA").key, "Strauß, Anna");
        bool done = false;
        // The check compares folded copies with their keys and so must use the old folding too. A
        // limit of 0 runs the whole pass in one call.
        EXPECT_EQ(engine->VMXCheckStep(r, 0, done), code::Ok) << "not taken for damage";
        EXPECT_TRUE(done);
        EXPECT_EQ(engine->VMXClose(r), isam::code::Ok);
        opened.clear();
    }
    {
        // With the peer in the set this handle can write but is not alone, so re-keying has to
        // wait; the other program still expects the old keys.
        Peer peer({"open", Name("old"), QString::number(Read_Only_Shared)});
        ASSERT_EQ(peer.ReadLine(), "0");
        Handle w = Open("old");
        EXPECT_EQ(Get(w, 0, op::Exact, "Strauß, anna").key, "Strauß, Anna");
        // Replace-only succeeds only if the old key is found, so a write under the old schema also
        // folds the old way.
        EXPECT_EQ(Put(w, "Strauß, Anna", {"anna", "Strauß, Anna"}, put::ReplaceOnly), code::Ok);
        EXPECT_EQ(engine->VMXClose(w), isam::code::Ok);
        opened.clear();
    }
    EXPECT_EQ(schema(), "1");

    // Opened alone for writing, it is re-keyed once.
    Handle h = Open("old");
    // Re-keying is finished when the open returns; the number on disk already says so.
    EXPECT_EQ(schema(), "2");
    EXPECT_EQ(QueryRaw(db, "SELECT ukey || '|' || x2 FROM records WHERE key = 'Strauß, Anna'"),
              "STRAUß, ANNA|STRAUß, ANNA");
    // Under the old folding this key was the same as "Strauß, Anna" and would have been refused as
    // a duplicate. "Ildiz" and "ıldız" on the next line come apart in the same way.
    EXPECT_EQ(Put(h, "Strauss, Anna", {"other", "Strauss, Anna"}, put::InsertOnly), code::Ok);
    EXPECT_EQ(Put(h, "Ildiz", {"other", "Ildiz"}, put::InsertOnly), code::Ok);
    EXPECT_EQ(Get(h, 0, op::Exact, "STRAUß, ANNA").key, "Strauß, Anna");
    EXPECT_EQ(Get(h, 2, op::Exact, "strauss, anna").key, "Strauss, Anna");
    EXPECT_EQ(Get(h, 2, op::Next + op::KeyEquals, "strauss, anna").code, code::NoRecord);
    // STRAUSS comes before STRAUß because S is 0x53 and ß starts with 0xC3 in UTF-8. The dotless ı
    // stays as it is and starts with 0xC4, which puts "ıldız" last.
    EXPECT_EQ(Scan(h), QStringList({"Ildiz", "Iris", "Strauss, Anna", "Strauß, Anna", "ıldız"}))
        << "keys in the order of their folded bytes";
}

// A named pipe, a directory or a dangling link where a data file belongs.
TEST_P(EngineTest, OnlyRegularFilesAreOpenedAndNothingIsCreatedThroughALink) {
    // A sound set whose data file is copied or linked to in the cases below, so that the odd
    // companion or log is the sole reason for a refusal.
    ASSERT_EQ(engine->VMXCreate(Name("target"), 125, 8192, 0, 0, "$"), code::Ok);
    struct Case {
        // More than a label: a text containing "read-only" makes the case open in
        // Read_Only_Shared, so changing the wording can change the test.
        const char* what;
        std::function<void(const QString& base)> make;
        int code;  // of VMXOpen
        // A part of the failure text to look for. The empty string used for the case that succeeds
        // is found in any text.
        const char* detail;
    };
    const auto fifo = [&](const QString& file) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(Name(file)).constData(), 0600), 0);
    };
    const auto link = [&](const QString& to, const QString& file) {
        ASSERT_EQ(
            ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(Name(file)).constData()),
            0);
    };
    const Case cases[] = {
        {"a named pipe", [&](const QString& b) { fifo(b + ".isd"); }, code::OpenFailed,
         "named pipe"},
        {"a named pipe opened read-only", [&](const QString& b) { fifo(b + ".isd"); },
         code::OpenFailed, "named pipe"},
        {"a directory", [&](const QString& b) { QDir().mkpath(Name(b + ".isd")); },
         code::OpenFailed, "directory"},
        {"a dangling link", [&](const QString& b) { link("/nonexistent/appt.isd", b + ".isd"); },
         code::OpenFailed, "/nonexistent/appt.isd"},
        {"a pipe as the lock companion",
         [&](const QString& b) {
             QFile::copy(Name("target.isd"), Name(b + ".isd"));
             fifo(b + ".ism");
         },
         code::OpenFailed, "named pipe"},
        {"a dangling link as the lock companion",
         [&](const QString& b) {
             QFile::copy(Name("target.isd"), Name(b + ".isd"));
             link("/nonexistent/appt.ism", b + ".ism");
         },
         code::OpenFailed, "/nonexistent/appt.ism"},
        {"a pipe as the log",
         [&](const QString& b) {
             QFile::copy(Name("target.isd"), Name(b + ".isd"));
             fifo(b + ".isd-wal");
         },
         code::OpenFailed, "named pipe"},
        {"a link to a data file", [&](const QString& b) { link(Name("target.isd"), b + ".isd"); },
         code::Ok, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = "odd" + QString::number(++n);
        c.make(base);
        // A reader of a pipe can wait forever: the open runs aside and is left behind if so.
        std::packaged_task<std::pair<int, QString>()> task(
            [create = GetParam().create, name = Name(base),
             mode =
                 QByteArray(c.what).contains("read-only") ? Read_Only_Shared : Read_Write_Shared] {
                // Runs on the detached thread. The factory, name and mode were captured by value,
                // so a thread left hanging does not refer to the fixture or to this loop's
                // variables after they are gone.
                auto own = create();
                Handle h = kNoHandle;
                const int code = own->VMXOpen(name, 0, mode, h);
                return std::make_pair(code, code == 0 ? QString() : LastFailureDetail(code));
            });
        auto opening = task.get_future();
        // The thread is detached and the future comes from a packaged_task, whose destructor does
        // not wait as that of std::async would. An open that hangs thus costs five seconds and one
        // failure, not the whole run.
        std::thread(std::move(task)).detach();
        if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the open hangs";
            continue;
        }
        const auto [code, detail] = opening.get();
        EXPECT_EQ(code, c.code);
        EXPECT_THAT(detail.toStdString(), HasSubstr(c.detail));
        // A refusal must name the file as well as the cause.
        if (c.code != code::Ok) {
            EXPECT_THAT(detail.toStdString(), HasSubstr(base.toStdString()));
        }
    }
    // Nothing is ever created through a dangling link: not by a create, not by an open.
    const QString target = Name("elsewhere/appt.isd");
    link(target, "dangling.isd");
    // The name counts as taken although the link leads nowhere, so a caller does not take it for
    // free.
    EXPECT_TRUE(engine->FileSetExists(Name("dangling")));
    EXPECT_EQ(engine->VMXCreate(Name("dangling"), 125, 8192, 0, 0, "$"), code::OpenFailed);
    // So far the create could have failed merely because the link's directory was missing. Now the
    // directory exists and has held a set, and with its two files removed the link dangles again,
    // so the second refusal must come from the link itself.
    QDir().mkpath(Name("elsewhere"));
    ASSERT_EQ(engine->VMXCreate(Name("elsewhere/appt"), 125, 8192, 0, 0, "$"), code::Ok);
    QFile::remove(target);
    QFile::remove(Name("elsewhere/appt.ism"));
    EXPECT_EQ(engine->VMXCreate(Name("dangling"), 125, 8192, 0, 0, "$"), code::OpenFailed);
    // The same question for the companion: the data file is a sound copy, and opening it must not
    // make the missing companion through the link.
    link("elsewhere/appt.ism", "companion.ism");
    QFile::copy(Name("target.isd"), Name("companion.isd"));
    Handle h = kNoHandle;
    EXPECT_EQ(engine->VMXOpen(Name("companion"), 0, Read_Write_Shared, h), code::OpenFailed);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(Name("elsewhere/appt.ism"))) << "the link's target is not made";
    EXPECT_TRUE(QFileInfo(Name("dangling.isd")).isSymLink());
}

// Read-only media and a full disk, each on a small file system of its own in a private mount
// namespace.
TEST_P(EngineTest, ReadOnlyMediaAreReadAndFailuresNameFileAndCause) {
    const QString mount = Name("media");
    QDir().mkpath(mount);
    const QString peer = QString::fromLocal8Bit(qgetenv("ORAVEL_TEST_HELPER"));
    // Each call has a namespace and a file system of its own that end with the shell, so nothing
    // carries over and each run must make its set first. The steps refer to the helper as $P.
    auto run = [&](const QString& steps) {
        QProcess shell;
        shell.start("unshare", {"-rm", "sh", "-c",
                                QString("mount -t tmpfs -o size=1m tmpfs '%1' && P='%2' && %3")
                                    .arg(mount, peer, steps)});
        shell.waitForFinished(60000);
        // The error output is joined on, so that a complaint of unshare or mount can be recognised
        // below and the test skipped.
        return QString::fromLocal8Bit(shell.readAllStandardOutput() + shell.readAllStandardError());
    };
    const QString set = mount + "/appt";
    const QString readOnly =
        run(QString("$P make '%1' 300 && mount -o remount,ro '%2' && $P try '%1' 3 k7 && "
                    "$P try '%1' 2 k7")
                .arg(set, mount));
    if (readOnly.contains("unshare") || readOnly.contains("mount:"))
        GTEST_SKIP() << "no private mount namespace here: " << readOnly.toStdString();
    const QString db = set + ".isd";
    // Both puts fail with the same code, 8, but for different reasons: the first handle asked to
    // write and the medium does not allow it, the second was opened read-only. The texts have to
    // tell the two apart.
    EXPECT_EQ(readOnly.toStdString(),
              QString("0\nopen 0 \nget 0 \nput 8 %1: the disk or mount is read-only.\n"
                      "open 0 \nget 0 \nput 8 %1: it was opened read-only.\n")
                  .arg(db)
                  .toStdString());
    const QString full = run(QString("$P make '%1' 300 && $P fill-then-try '%1' 3 k7").arg(set));
    // The open itself fails here, so no line for a get or a put follows.
    EXPECT_EQ(full.toStdString(),
              QString("0\nopen 11 %1: the disk is full.\n").arg(db).toStdString());
}

// A header that does not fit its file is found at open, before anything is written.
TEST_P(EngineTest, ADamagedHeaderIsRefusedAtOpen) {
    struct Case {
        const char* what;
        int offset;  // of a 4-byte big-endian number in the header
        quint32 value;
    };
    // Each value cannot be true of a file as small as this one, so it can be refused from the
    // header and the file's size, without reading the records.
    const Case cases[] = {
        {"the first free page beyond the end", 32, 0x7fffffff},
        {"more free pages than the file has", 36, 0x7fffffff},
        {"an unknown schema format", 44, 9},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = "header" + QString::number(++n);
        Handle h = CreateOpen(base, "$");
        ASSERT_EQ(Put(h, "k", {"kept"}), code::Ok);
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        opened.clear();
        QFile file(Name(base + ".isd"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(c.offset);
        // The most significant byte comes first whatever the machine's own order: 9 is written as
        // 0, 0, 0, 9.
        const char bytes[4] = {char(c.value >> 24), char(c.value >> 16), char(c.value >> 8),
                               char(c.value)};
        file.write(bytes, 4);
        file.close();
        h = kNoHandle;
        EXPECT_EQ(engine->VMXOpen(Name(base), 0, Read_Write_Shared, h), code::Damaged);
        EXPECT_EQ(h, kNoHandle);
        EXPECT_THAT(LastFailureDetail(code::Damaged).toStdString(),
                    HasSubstr(base.toStdString() + ".isd: the file is damaged"));
    }
}

// Damage found by a read or by the check of a whole file stops every write into the file.
TEST_P(EngineTest, DamageStopsWritesWhileReadsGoOn) {
    struct Case {
        const char* what;
        const char* tree;    // the b-tree of the page to damage, as SQLite names it
        const char* needle;  // what the page holds
        // Changes the page's bytes; false when it finds nothing to change.
        std::function<bool(QByteArray& page)> damage;
    };
    // Overwrites the first occurrence with as many bytes as the new text has. Both texts must be
    // of equal length, or the bytes after them would shift and the damage would be of another
    // kind.
    const auto replace = [](const char* from, const char* to) {
        return [from, to](QByteArray& page) {
            const qsizetype at = page.indexOf(from);
            if (at < 0) return false;
            page.replace(at, qsizetype(std::strlen(to)), to);
            return true;
        };
    };
    // The cases reach four different parts: a record's own key, the structure of a page, the index
    // that keeps keys unique, and a secondary index. Except for the page header the pages stay
    // well formed, so just a comparison of records with index entries can find the damage.
    const Case cases[] = {
        {"a letter of a key", "records", "k01234", replace("k01234", "k01239")},
        {"a page header", "records", "k01234",
         [](QByteArray& page) {
             page.replace(0, 8, QByteArray(8, '\x7f'));
             return true;
         }},
        {"a key in the index of keys", "sqlite_autoindex_records_1", "K01234",
         replace("K01234", "K01299")},
        {"a key in a secondary index", "records_x2", "IX01234", replace("IX01234", "IX01299")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = "damaged" + QString::number(++n);
        Handle h = CreateOpen(base, "$X$");
        QList<PutItem> items;
        // Three thousand records fill many pages, so k02900, read at the end, is not on the page
        // damaged around k01234.
        for (int i = 0; i < 3000; ++i) {
            const QString k = QString("%1").arg(i, 5, 10, QChar('0'));
            items.push_back({"k" + k, {"value " + k, "ix" + k}, put::Write});
        }
        QList<int> codes;
        ASSERT_EQ(engine->VMXPutMany(h, items, codes), code::Ok);
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        opened.clear();

        const QString db = Name(base + ".isd");
        // Done while the set is closed, so the engine has no page of it in memory, and asserted,
        // because a case that changed nothing would test nothing.
        ASSERT_TRUE(DamagePage(db, c.tree, c.needle, c.damage));

        // Open expects Ok: damage inside a leaf page is not noticed by opening. It takes the
        // check, here in the smallest slices, to come upon it.
        h = Open(base);
        bool done = false;
        int found = code::Ok;
        while (found == code::Ok && !done) found = engine->VMXCheckStep(h, 1, done);
        EXPECT_EQ(found, code::Damaged);
        EXPECT_THAT(LastFailureDetail(code::Damaged).toStdString(),
                    HasSubstr(db.toStdString() + ": the file is damaged; restore it from a "
                                                 "backup (File > Restore Data)."));
        EXPECT_EQ(Put(h, "new", {"new", "new"}), code::Damaged);
        EXPECT_EQ(engine->VMXPutMany(h, {{"new", {"new", "new"}, put::Write}}, codes),
                  code::Damaged);
        EXPECT_EQ(engine->VMXDelete(h, "k00010"), code::Damaged);
        EXPECT_EQ(engine->VMXWriteNote(h, "Version", "4.8"), code::Damaged);
        // Opened after the damage was found, and refused its writes all the same, so the finding
        // belongs to the file and not to the handle that made it.
        Handle other = Open(base);
        EXPECT_EQ(Put(other, "new", {"new", "new"}), code::Damaged) << "nor through another handle";
        EXPECT_EQ(Get(h, 0, op::Exact, "k02900").key, "k02900") << "reads go on";
        EXPECT_EQ(engine->VMXClose(other), isam::code::Ok);
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        opened.clear();
    }
}

TEST_P(EngineTest, ADamagedPageFoundByAReadStopsWrites) {
    Handle h = CreateOpen("read", "$");
    QList<PutItem> items;
    for (int i = 0; i < 3000; ++i)
        items.push_back({QString("k%1").arg(i, 5, 10, QChar('0')), {QString(40, 'v')}, put::Write});
    QList<int> codes;
    ASSERT_EQ(engine->VMXPutMany(h, items, codes), code::Ok);
    EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
    opened.clear();
    const QString db = Name("read.isd");
    // Overwrites the header of the leaf holding the first key, where a walk from the beginning is
    // bound to arrive.
    ASSERT_TRUE(DamagePage(db, "records", "k00000", [](QByteArray& page) {
        page.replace(0, 8, QByteArray(8, '\x7f'));
        return true;
    }));

    h = Open("read");
    EXPECT_EQ(Put(h, "k02999", {"early"}), code::Ok)
        << "a write far from the damage, before it is found";
    // Positioning may already read the damaged page.
    const int start = engine->VmxBof(h);
    EXPECT_TRUE(start == code::Ok || start == code::Damaged) << start;
    // Wherever the damage was first met, the walk must report it here and not pass it off as the
    // end of the file, which would be NoRecord.
    EXPECT_EQ(Get(h, 0, op::Next).code, code::Damaged);
    EXPECT_EQ(Put(h, "k02998", {"late"}), code::Damaged);
    // The write made before the damage was found is kept and can still be read, while the later
    // one was refused.
    EXPECT_EQ(Read(h, "k02999"), Fields({"early"}));
}

// Writes between the slices of a check, here and by another program, are no damage.
TEST_P(EngineTest, ACheckInSlicesToleratesWritesBetweenThem) {
    Handle h = CreateOpen("busy", "%X$$");
    QList<PutItem> items;
    // The index has 97 values shared by about 62 records each, and the last field runs from empty
    // to 12 two-byte characters, so a check has to cope with duplicates, empty fields and
    // non-ASCII text.
    for (int i = 0; i < 6000; ++i)
        items.push_back({QString("k%1").arg(i, 5, 10, QChar('0')),
                         {i, QString("ix%1").arg(i % 97), QString(i % 13, u'é')},
                         put::Write});
    QList<int> codes;
    ASSERT_EQ(engine->VMXPutMany(h, items, codes), code::Ok);
    bool done = false;
    int steps = 0;
    while (!done) {
        ASSERT_EQ(engine->VMXCheckStep(h, 1, done), code::Ok) << "step " << steps;
        ++steps;
        // Steps of 37 scatter the changes before and after the place the check has reached:
        // k00037, k00074 and so on. 37 and 6000 have no common factor, so no key comes up twice
        // within 6000 steps and the delete below finds its record.
        const QString k = QString("k%1").arg((steps * 37) % 6000, 5, 10, QChar('0'));
        ASSERT_EQ(Put(h, k + "a", {steps, "ix" + k, ""}), code::Ok);
        ASSERT_EQ(engine->VMXDelete(h, k), code::Ok);
        // Every fifth step another program writes too, first "k00185b", so the check must also
        // stand changes that did not pass through this engine.
        if (steps % 5 == 0) {
            ASSERT_EQ(Peer::Run({"put", Name("busy"), k + "b", "theirs"}), "0");
        }
    }
    EXPECT_GT(steps, 1) << "the check took more than one slice";
    // Left alone, a pass ends clean.
    ASSERT_EQ(engine->VMXCheckStep(h, 0, done), code::Ok);
    EXPECT_TRUE(done);
    EXPECT_EQ(Put(h, "after", {1, "", ""}), code::Ok);
}

// Reads by position follow the order of folded keys: a key's count below is its row, or the
// row it would take, whatever its letter case; a row's key is the stored spelling.
TEST_P(EngineTest, ReadsByPositionFollowTheKeyOrder) {
    Handle h = CreateOpen("position", "$");
    for (const char* k : {"delta", "Alpha", "charlie", "Bravo", "echo"})
        ASSERT_EQ(Put(h, k, {k}), 0);
    const QStringList book = Scan(h);
    ASSERT_EQ(book, QStringList({"Alpha", "Bravo", "charlie", "delta", "echo"}));
    struct Case {
        const char* key;
        qint64 below;
    };
    // "alphabet" sorts directly after Alpha and so counts 1; "d" sorts before delta and counts the
    // three names ahead of it; "zulu" is beyond the end and counts all five.
    const Case cases[] = {{"", 0},        {"alpha", 0}, {"ALPHA", 0}, {"alphabet", 1},
                          {"CHARLIE", 2}, {"d", 3},     {"echo", 4},  {"zulu", 5}};
    for (const Case& c : cases) {
        // Starts at a value that is no count, so a call that answered Ok without setting it would
        // be noticed.
        qint64 below = -1;
        EXPECT_EQ(engine->VmxCountBelow(h, c.key, below), code::Ok) << c.key;
        EXPECT_EQ(below, c.below) << c.key;
    }
    // Puts the position on Bravo before the reads by row, so the Next after them can show whether
    // they moved it.
    EXPECT_EQ(Get(h, 0, op::Exact, "bravo").key, "Bravo");
    for (qint64 row = 0; row < book.size(); ++row) {
        QString key;
        EXPECT_EQ(engine->VmxKeyAt(h, row, key), code::Ok);
        EXPECT_EQ(key, book[row]);
    }
    EXPECT_EQ(Get(h, 0, op::Next).key, "charlie") << "the position stays where it was";
    QString key = "x";
    // The rows are 0 to 4, so 5 and -1 are the nearest outside on either side. Both empty the key
    // instead of leaving the "x" in it.
    EXPECT_EQ(engine->VmxKeyAt(h, 5, key), code::NoRecord);
    EXPECT_EQ(engine->VmxKeyAt(h, -1, key), code::NoRecord);
    EXPECT_TRUE(key.isEmpty());
    qint64 below = 0;
    EXPECT_EQ(engine->VmxCountBelow(kNoHandle, "a", below), code::BadHandle);
}

// A group's writes are one transaction: seen through its handle at once, by nobody else until
// it ends, then all together; undone whole when rolled back or left open at close.
TEST_P(EngineTest, AGroupIsStoredWholeAtItsEndOrNotAtAll) {
    Handle h = CreateOpen("group", "$");
    Handle other = Open("group");
    ASSERT_EQ(Put(h, "a", {"a"}), code::Ok);
    ASSERT_EQ(engine->VMXBeginGroup(h), code::Ok);
    EXPECT_EQ(engine->VMXBeginGroup(h), code::InvalidKey) << "one group at a time";
    ASSERT_EQ(Put(h, "b", {"b"}), code::Ok);
    QList<int> codes;
    // A batch is otherwise committed by its own call. Inside a group it has to join the group's
    // transaction, as must the delete and the note after it.
    ASSERT_EQ(engine->VMXPutMany(h, {{"c", {"c"}, put::Write}, {"d", {"d"}, put::Write}}, codes),
              code::Ok);
    ASSERT_EQ(engine->VMXDelete(h, "a"), code::Ok);
    ASSERT_EQ(engine->VMXWriteNote(h, "Owner", "grouped"), code::Ok);
    // A flush inside the group must not commit it; the peer's reads below still see the state from
    // before.
    EXPECT_EQ(engine->VMXFlush(h), code::Ok);
    EXPECT_EQ(Scan(h), QStringList({"b", "c", "d"})) << "the handle reads its group";
    EXPECT_EQ(Peer::Run({"get", Name("group"), "b"}), "1") << "another program sees none of it";
    // The group has deleted "a", yet until it ends another program goes on reading the record.
    EXPECT_EQ(Peer::Run({"get", Name("group"), "a"}), "0 a");
    EXPECT_EQ(Peer::Run({"put", Name("group"), "x", "x"}), "19") << "nor writes meanwhile";
    EXPECT_EQ(Get(other, 0, op::Exact, "b").code, code::NoRecord) << "nor another handle";
    EXPECT_EQ(Put(other, "y", {"y"}), code::Busy);
    // True stores the group and false undoes it.
    ASSERT_EQ(engine->VMXEndGroup(h, true), code::Ok);
    EXPECT_EQ(Peer::Run({"get", Name("group"), "c"}), "0 c");
    EXPECT_EQ(Peer::Run({"get", Name("group"), "a"}), "1");
    EXPECT_EQ(Scan(other), QStringList({"b", "c", "d"}));
    QString owner;
    EXPECT_EQ(engine->VMXReadNote(other, "Owner", owner), code::Ok);
    EXPECT_EQ(owner, "grouped");
    EXPECT_EQ(engine->VMXEndGroup(h, true), code::Ok) << "no group open: nothing to do";

    // Rolled back: gone, also from a walk that had read ahead into it.
    ASSERT_EQ(engine->VMXBeginGroup(h), code::Ok);
    for (const char* k : {"e1", "e2", "e3"}) ASSERT_EQ(Put(h, k, {k}), code::Ok);
    ASSERT_EQ(engine->VmxBof(h), code::Ok);
    // This read can have fetched e1 to e3 ahead, which at this moment exist for this handle alone.
    // After the rollback the walk keeps its place on b but must drop those records.
    EXPECT_EQ(Get(h, 0, op::Next).key, "b");
    ASSERT_EQ(engine->VMXEndGroup(h, false), code::Ok);
    EXPECT_EQ(Get(h, 0, op::Next).key, "c");
    EXPECT_EQ(Get(h, 0, op::Next).key, "d");
    EXPECT_EQ(Get(h, 0, op::Next).code, code::NoRecord);

    // Left open at close: undone, and the lock let go.
    ASSERT_EQ(engine->VMXBeginGroup(h), code::Ok);
    ASSERT_EQ(Put(h, "f", {"f"}), code::Ok);
    ASSERT_EQ(engine->VMXClose(h), code::Ok);
    // Takes off the closed handle alone, since other stays open for the rest of the test and for
    // TearDown.
    opened.erase(std::find(opened.begin(), opened.end(), h));
    EXPECT_EQ(Get(other, 0, op::Exact, "f").code, code::NoRecord);
    EXPECT_EQ(Peer::Run({"put", Name("group"), "x", "x"}), "0");

    // A group starts only with the write lock: busy while another program holds it.
    {
        Peer peer({"hold-write", Name("group")});
        ASSERT_EQ(peer.ReadLine(), "ready");
        EXPECT_EQ(engine->VMXBeginGroup(other), code::Busy);
    }
    EXPECT_EQ(Put(other, "g", {"g"}), code::Ok) << "no group was left half open";
    // Seen by another program at once, so the put was committed by itself. Had the refused start
    // left a group open, the record would be hidden until that group ended.
    EXPECT_EQ(Peer::Run({"get", Name("group"), "g"}), "0 g");
    ASSERT_EQ(engine->VMXBeginGroup(other), code::Ok);
    ASSERT_EQ(engine->VMXEndGroup(other, true), code::Ok);
    Handle reader = Open("group", Read_Only_Shared);
    EXPECT_EQ(engine->VMXBeginGroup(reader), code::ReadOnly);
    EXPECT_EQ(engine->VMXBeginGroup(kNoHandle), code::BadHandle);
}

TEST_P(EngineTest, InAGroupARefusedWriteUndoesOnlyItself) {
    Handle h = CreateOpen("refusals", "$X$");
    ASSERT_EQ(Put(h, "old", {"kept", "i"}), code::Ok);
    ASSERT_EQ(engine->VMXBeginGroup(h), code::Ok);
    struct Case {
        const char* what;
        // Called in the loop below, not when the table is built, so the writes happen in table
        // order inside the open group.
        std::function<int()> write;
        int code;
    };
    QList<int> codes;
    const Case cases[] = {
        {"a put",
         [&] {
             return Put(h, "new", {"n", "ix"});
         },
         code::Ok},
        {"insert-only of an existing key",
         [&] {
             return Put(h, "OLD", {"lost", "j"}, put::InsertOnly);
         },
         code::Duplicate},
        {"replace-only of a missing key",
         [&] {
             return Put(h, "none", {"x", ""}, put::ReplaceOnly);
         },
         code::NoRecord},
        {"a delete of a missing key", [&] { return engine->VMXDelete(h, "none"); }, code::NoRecord},
        {"a wrong field count", [&] { return Put(h, "short", {"x"}); }, code::InvalidKey},
        {"a batch with one refused item",
         [&] {
             const int c = engine->VMXPutMany(
                 h, {{"b1", {"b", ""}, put::Write}, {"new", {"again", ""}, put::InsertOnly}},
                 codes);
             // The batch must be Ok with its second item refused, because "new" was inserted
             // earlier in the group. Any other mix of codes becomes -1, which no case expects.
             return c == code::Ok && codes == QList<int>({0, 2}) ? c : -1;
         },
         code::Ok},
        {"a put after the refusals",
         [&] {
             return Put(h, "last", {"l", ""});
         },
         code::Ok},
    };
    for (const Case& c : cases) EXPECT_EQ(c.write(), c.code) << c.what;
    // The refusals must not have spoiled the group: it can still be stored, and what follows finds
    // the accepted writes in it.
    ASSERT_EQ(engine->VMXEndGroup(h, true), code::Ok);
    EXPECT_EQ(Scan(h), QStringList({"b1", "last", "new", "old"}));
    EXPECT_EQ(Read(h, "old"), Fields({"kept", "i"}));
    EXPECT_EQ(Read(h, "new"), Fields({"n", "ix"}));
    EXPECT_EQ(Get(h, 2, op::Exact, "IX").key, "new") << "index columns stored with the group";
}

// Damage found through another handle while a group is open is a storage failure: nothing of
// the group is written into the file.
TEST_P(EngineTest, AStorageFailureInAGroupUndoesTheWholeGroup) {
    Handle h = CreateOpen("lost", "$");
    ASSERT_EQ(Put(h, "before", {"b"}), code::Ok);
    EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
    opened.clear();
    // A key whose folded copy is not its own: what a damaged record looks like to the check.
    ExecRaw(Name("lost.isd"), "INSERT INTO records(ukey, key, f1) VALUES ('ZZZ', 'abc', 'bad')");
    h = Open("lost");
    // A second handle on the same set. It reads outside the group, so its check looks at the
    // stored records and can find the bad one while the group is open.
    Handle checker = Open("lost", Read_Only_Shared);
    ASSERT_EQ(engine->VMXBeginGroup(h), code::Ok);
    ASSERT_EQ(Put(h, "k1", {"1"}), code::Ok);
    QList<int> codes;
    ASSERT_EQ(engine->VMXPutMany(h, {{"k2", {"2"}, put::Write}}, codes), code::Ok);
    bool done = false;
    // Ok so far for the two writes, but from here the file is known to be damaged, and the group
    // on the other handle has to notice this at its next write.
    ASSERT_EQ(engine->VMXCheckStep(checker, 0, done), code::Damaged);
    EXPECT_EQ(Put(h, "k3", {"3"}), code::Damaged);
    EXPECT_EQ(engine->VMXDelete(h, "before"), code::Damaged) << "every later write of the group";
    // The caller asked for the group to be stored and must learn that it was not. The reads below
    // show that k1 and k2, which had been accepted, are gone with the rest.
    EXPECT_EQ(engine->VMXEndGroup(h, true), code::Damaged);
    EXPECT_EQ(Get(h, 0, op::Exact, "k1").code, code::NoRecord);
    EXPECT_EQ(Get(h, 0, op::Exact, "k2").code, code::NoRecord);
    EXPECT_EQ(Read(h, "before"), Fields({"b"})) << "reads go on";
    EXPECT_EQ(engine->VMXEndGroup(h, true), code::Ok) << "the group is over";
    // The damage outlasts the group: a new one is refused at its start instead of at its first
    // write.
    EXPECT_EQ(engine->VMXBeginGroup(h), code::Damaged);
}

// Another backend is added as one more Backend value here and then runs every TEST_P above.
// FormatTest stands outside this, as it needs no engine.
INSTANTIATE_TEST_SUITE_P(Backends, EngineTest,
                         ::testing::Values(Backend{"Sqlite", [] { return CreateSqliteEngine(); }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace oravel::isam
