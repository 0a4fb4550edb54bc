// The storage engine's SQL text against the tables it creates: every statement prepares, its
// columns and parameters are where the engine reads and binds them, and no two cached
// statements share an id.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QList>
#include <set>

#include "platform/isam/sqlite_schema.h"

namespace oravel::isam::detail {
namespace {

// A file set's tables in memory, made by CreateSql for a record format.
class Tables {
  public:
    explicit Tables(const QString& format) {
        EXPECT_TRUE(ParseFormat(format, fields));
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, CreateSql(fields).constData(), nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db_);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Tables() {
        sqlite3_finalize(stmt_);
        sqlite3_close(db_);
    }
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    // Prepares `sql` (finalizing the previous statement); nullptr with the reason reported.
    sqlite3_stmt* Prepare(const QByteArray& sql) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt_, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql.constData();
        return stmt_;
    }
    sqlite3* db() const { return db_; }

    QList<FieldFormat> fields;

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// Formats without indexes, with full and cut indexes, fixed text and numbers.
const char* const kFormats[] = {"$", "%$#", "X$", "$X%X$X10$", "X$*8,$,#,X%"};

int IndexCount(const QList<FieldFormat>& fields) {
    int n = 0;
    for (const FieldFormat& f : fields) n += f.indexWidth >= 0 ? 1 : 0;
    return n;
}

TEST(SqliteSchema, ReadStatementsPrepareWithTheColumnsTheirTypesDescribe) {
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        Tables t(QString::fromLatin1(format));
        for (int index = 0; index <= t.fields.size(); ++index) {
            if (index > 0 && t.fields[index - 1].indexWidth < 0) continue;
            for (int kind = kFirst; kind < kKindCount; ++kind) {
                for (bool keysOnly : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "index " << index << " kind " << kind << " keys " << keysOnly);
                    sqlite3_stmt* s = t.Prepare(ReadSql(t.fields, index, Kind(kind), keysOnly));
                    if (!s) continue;
                    const auto types = ReadColumnTypes(t.fields, index, keysOnly);
                    // An exact read of a secondary index says after its columns whether
                    // records follow the key.
                    const int extra = index > 0 && kind == kEqual ? 1 : 0;
                    EXPECT_EQ(sqlite3_column_count(s), int(types.size()) + extra);
                    EXPECT_STREQ(sqlite3_column_name(s, 0), "key");
                    EXPECT_STREQ(sqlite3_column_name(s, 1), "ukey");
                    EXPECT_NE(sqlite3_bind_parameter_index(s, ":n"), 0);
                    const bool positioned = kind == kAfter || kind == kBelow;
                    EXPECT_EQ(sqlite3_bind_parameter_index(s, ":b") != 0, positioned && index > 0);
                }
            }
        }
    }
}

TEST(SqliteSchema, PutStatementsTakeTheParametersOfEachRow) {
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        Tables t(QString::fromLatin1(format));
        const int params = PutParams(t.fields);
        EXPECT_EQ(params, 2 + int(t.fields.size()) + IndexCount(t.fields));
        struct Case {
            int putMode;
            int rows;
        };
        for (const Case& c : {Case{put::Write, 1}, Case{put::Write, 16}, Case{put::InsertOnly, 1},
                              Case{put::ReplaceOnly, 1}}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.putMode << " rows " << c.rows);
            if (sqlite3_stmt* s = t.Prepare(PutSql(t.fields, c.putMode, 0, c.rows))) {
                EXPECT_EQ(sqlite3_bind_parameter_count(s), params * c.rows);
            }
        }
    }
}

// Fields written as '' keep every other parameter at its number, and the row stored is the
// one bound: key, fields, index columns in that order.
TEST(SqliteSchema, APatternPutWritesEmptyFieldsAndKeepsTheOthersInPlace) {
    Tables t(QStringLiteral("$X%$X$"));  // f1 text, f2 indexed integer, f3 text, f4 indexed text
    const quint64 empty = quint64(1) << 0 | quint64(1) << 2;  // f1 and f3
    sqlite3_stmt* s = t.Prepare(PutSql(t.fields, put::Write, empty, 2));
    ASSERT_NE(s, nullptr);
    const int params = PutParams(t.fields);
    for (int r = 0; r < 2; ++r) {
        const int base = r * params;
        const QByteArray key = "k" + QByteArray::number(r);
        sqlite3_bind_text(s, base + 1, key.toUpper().constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, base + 2, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, base + 4, 10 + r);
        sqlite3_bind_text(s, base + 6, "four", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, base + 7, "X2", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, base + 8, "FOUR", -1, SQLITE_STATIC);
    }
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE) << sqlite3_errmsg(t.db());

    s = t.Prepare(ReadSql(t.fields, 0, kFirst, false));
    ASSERT_NE(s, nullptr);
    sqlite3_bind_int(s, sqlite3_bind_parameter_index(s, ":n"), 10);
    const auto types = ReadColumnTypes(t.fields, 0, false);
    for (int r = 0; r < 2; ++r) {
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        for (int c = 0; c < int(types.size()); ++c)
            EXPECT_EQ(sqlite3_column_type(s, c), types[c]) << "column " << c;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
                  "k" + QByteArray::number(r));
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), "");
        EXPECT_EQ(sqlite3_column_int(s, 3), 10 + r);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 4)), "");
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 5)), "four");
    }
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
}

TEST(SqliteSchema, TheShapeCheckRefusesTablesOfAnotherFormat) {
    struct Case {
        const char* made;
        const char* opened;
        bool fits;
    };
    const Case cases[] = {
        {"$X%$", "$X%$", true},
        {"$X%$", "$%$", true},   // fewer indexes than columns: the check asks only for its own
        {"$%$", "$X%$", false},  // an index column that is not there
        {"$%", "$%$", false},    // a field that is not there
        {"X$*8,$", "X$*8,$", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.made << " opened as " << c.opened);
        Tables t(QString::fromLatin1(c.made));
        QList<FieldFormat> opened;
        ASSERT_TRUE(ParseFormat(QString::fromLatin1(c.opened), opened));
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v2(t.db(), ShapeSql(opened).constData(), -1, &s, nullptr);
        sqlite3_finalize(s);
        EXPECT_EQ(rc == SQLITE_OK, c.fits);
    }
}

// One id for two statements would run one statement's text where the other was meant.
TEST(SqliteSchema, CachedStatementsHaveIdsOfTheirOwn) {
    std::set<int> ids;
    auto add = [&](int id) { EXPECT_TRUE(ids.insert(id).second) << "id " << id << " twice"; };
    for (int fixed : {kDeleteRecord, kReadNote, kWriteNote, kCountBelow, kKeyAt, kBegin, kCommit,
                      kSavepoint, kRelease, kRollbackTo, kCheckRecords})
        add(fixed);
    for (int mode : {put::Write, put::InsertOnly, put::ReplaceOnly}) add(PutStatementId(mode));
    for (int stage = 1; stage <= 65; ++stage)
        for (bool positioned : {false, true}) add(CheckIndexStatementId(stage, positioned));
    for (int index = 0; index <= 64; ++index)
        for (int kind = kFirst; kind < kKindCount; ++kind)
            for (bool keysOnly : {false, true}) add(ReadStatementId(index, Kind(kind), keysOnly));
}

}  // namespace
}  // namespace oravel::isam::detail
