/*
 * Checks the CSV layer through free functions: readCsv parses CP932 bytes into a SnapshotTable of
 * field names, declared types and rows of Value, csvColumnOp adds or removes a first or last
 * column of raw CSV text in place, and csvText, countEqual and joinRow build text or counts from
 * lists.
 */
#include <gtest/gtest.h>

#include "database/Csv.h"
#include "engine/NumText.h"

using namespace miqor;
using namespace miqor::db;

TEST(Csv, ReadsNamesTypesAndNulls) {
    // "名" in CP932 is 96 BC.
    std::string f = "id,\x96\xBC,,v\r\n1,\"a,\"\"b\"\"\",,1.5\n2,,\"\",x\r\n";
    SnapshotTable t;
    std::u16string err;
    // An empty header cell is named F with its 1-based position, F3 here; a whole-number column is
    // declared INTEGER, and a column mixing 1.5 and x falls back to TEXT(255).
    ASSERT_TRUE(readCsv(f, u"d.csv", t, err)) << u8(err);
    ASSERT_EQ(t.fields.size(), 4u);
    EXPECT_EQ(t.fields[1].name, u"名");
    EXPECT_EQ(t.fields[2].name, u"F3");
    EXPECT_EQ(t.declTypes[0], u"INTEGER");
    EXPECT_EQ(t.declTypes[1], u"TEXT(255)");
    EXPECT_EQ(t.declTypes[3], u"TEXT(255)");
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0][0], Value::ofInt(1));
    EXPECT_EQ(t.rows[0][1], Value::ofText(u"a,\"b\""));
    // Unquoted empty cells, here row 1 column 3 and row 2 column 2, read as null.
    EXPECT_TRUE(t.rows[0][2].isNull());
    EXPECT_TRUE(t.rows[1][1].isNull());
    EXPECT_EQ(t.rows[1][2], Value::ofText(u""));  // quoted empty is a text
    SnapshotTable u;
    ASSERT_TRUE(readCsv("a,b\r\n1,2.5\r\n3,4\r\n", u"x", u, err));
    // A column holding 2.5 and 4 is declared DOUBLE.
    EXPECT_EQ(u.declTypes[1], u"DOUBLE");
    EXPECT_EQ(u.rows[0][1], Value::ofReal(2.5));
    EXPECT_FALSE(readCsv("a\r\n\"open\r\n", u"x", u, err));
    EXPECT_FALSE(readCsv("a\r\n\x81\r\n", u"x", u, err));  // not CP932
}

TEST(Csv, ColumnOperations) {
    struct Case {
        const char* in;
        CsvColOp op;
        const char16_t* name;
        const char* out;
        const char16_t* msg;
    } cases[] = {
        {"A,B\r\n1,2\r\n", CsvColOp::AddLast, u"NEW", "A,B,NEW\r\n1,2,\r\n", u""},
        {"A,B\r\n1,2\r\n", CsvColOp::AddFirst, u"N,1", "\"N,1\",A,B\r\n,1,2\r\n", u""},
        {"A,B\n1,\"x\r\ny\"\n", CsvColOp::AddLast, u"C", "A,B,C\n1,\"x\r\ny\",\n", u""},
        {"A,B,C\r\n1,2,\r\n", CsvColOp::RemoveLast, u"C", "A,B\r\n1,2\r\n", u""},
        {"A,B,C\r\n,2,3\r\n", CsvColOp::RemoveFirst, u"A", "B,C\r\n2,3\r\n", u""},
        {"A,B,C\r\n1,2,3\r\n", CsvColOp::RemoveLast, u"C", "", u"列にデータがある"},
        {"A,B,C\r\n1,2,\r\n", CsvColOp::RemoveLast, u"B", "", u"列名が正しくない"},
        {"A,B,C", CsvColOp::AddLast, u"D", "", u"改行がない"},
        {"\r\nA", CsvColOp::AddLast, u"D", "", u"改行しかない "},
    };
    // A success leaves the message empty. A new header holding a comma is quoted, every row gains
    // an empty cell at the same end, and LF endings and a quoted CR LF inside a cell are kept;
    // removal needs the exact header name and an empty column.
    for (const auto& c : cases) {
        std::string b = c.in;
        std::u16string msg;
        bool ok = csvColumnOp(b, c.op, c.name, msg);
        EXPECT_EQ(msg, c.msg) << c.in;
        if (ok) {
            EXPECT_EQ(b, c.out) << c.in;
        } else {
            EXPECT_EQ(b, c.in);  // a refusal leaves the text unchanged
        }
    }
}

TEST(Csv, WritingCountingJoining) {
    EXPECT_EQ(csvText({u"a", u"b"}, {{u"1", u"x,\"y\""}, {u"", u"l\r\nm"}}),
              u"a,b\r\n1,\"x,\"\"y\"\"\"\r\n,\"l\r\nm\"");
    // countEqual gives each entry how often it occurs, an empty entry 0; joinRow turns {x, empty}
    // into x, U+3000, 0, U+3000, while a single cell x comes back alone.
    EXPECT_EQ(countEqual({u"a", u"b", u"a", u""}), (std::vector<int32_t>{2, 1, 2, 0}));
    EXPECT_EQ(joinRow({u"x", u""}), u"x\u30000\u3000");
    EXPECT_EQ(joinRow({u"x"}), u"x");
}
