/*
 * Checks the SQL builder: user searches become a Statement whose text holds only quoted
 * identifiers and ? placeholders, every value going into params, and further checks screen typed
 * column types, table definitions and destructive or multi-statement SQL. The last test edits a
 * stored CREATE TABLE text to list, drop and add named constraints.
 */
#include <gtest/gtest.h>

#include "database/Sql.h"
#include "engine/NumText.h"

using namespace miqor;
using namespace miqor::db;

namespace {

// Two text fields (202), one named with a quote, an integer (3) and a binary field (205), enough
// to show quoting, the CAST on non-text fields and the refusal of binary ones.
std::vector<SearchField> F() { return {{u"A", 202}, {u"B", 3}, {u"C\"x", 202}, {u"Bin", 205}}; }

// Joins the bound values with |: integers plain, reals through numText16, anything else in single
// quotes, so a case compares them as one literal.
std::string params(const Statement& st) {
    std::string o;
    for (const auto& v : st.params) {
        if (!o.empty()) o += "|";
        if (v.kind == Value::Int) o += std::to_string(v.i);
        else if (v.kind == Value::Real) o += u8(numText16(v.d));
        else o.append("'").append(u8(v.s)).append("'");
    }
    return o;
}

}  // namespace

TEST(Sql, QuoteIdentDoublesQuotes) {
    EXPECT_EQ(quoteIdent(u"T"), u"\"T\"");
    EXPECT_EQ(quoteIdent(u"a\"; DROP TABLE x; --"), u"\"a\"\"; DROP TABLE x; --\"");
}

// Terms split at the AND and OR symbols, a NOT term becoming NOT LIKE; the fifth argument picks a
// field by 0-based index, -1 meaning every non-binary one, and a key name is selected before *
// with keyFirst set.
TEST(Sql, CharacterSearch) {
    Symbols sy;
    auto r = charSearch(u"abc;~x*", sy, u"T", F(), 0, u"");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.st.text, u"SELECT * FROM \"T\" WHERE ((\"A\" LIKE ?) AND (NOT \"A\" LIKE ?))");
    EXPECT_EQ(params(r.st), "'abc'|'x*'");
    // A quote is data, never SQL.
    r = charSearch(u"it's", sy, u"T", F(), 2, u"rowid");
    EXPECT_EQ(r.st.text, u"SELECT rowid, * FROM \"T\" WHERE ((\"C\"\"x\" LIKE ?))");
    EXPECT_EQ(params(r.st), "'it's'");
    EXPECT_TRUE(r.st.keyFirst);
    // All non-binary fields, each group in parentheses, joined by OR.
    r = charSearch(u"a|b", sy, u"T", F(), -1, u"");
    EXPECT_EQ(r.st.text,
              u"SELECT * FROM \"T\" WHERE (((\"A\" LIKE ?) OR (\"A\" LIKE ?)) OR "
              u"((CAST(\"B\" AS VARCHAR(255)) LIKE ?) OR (CAST(\"B\" AS VARCHAR(255)) LIKE ?)) OR "
              u"((\"C\"\"x\" LIKE ?) OR (\"C\"\"x\" LIKE ?)))");
    EXPECT_EQ(charSearch(u"a", sy, u"T", F(), 3, u"").err, u"バイナリデータ は検索できない");
    EXPECT_EQ(charSearch(u"a", sy, u"T", {{u"Bin", 205}}, -1, u"").err, u"バイナリフィールドしかない");
    // Sixteen terms: only fifteen take part.
    std::u16string many;
    for (int i = 0; i < 16; ++i) {
        if (i) many += u'|';
        many += static_cast<char16_t>(u'a' + i);
    }
    EXPECT_EQ(charSearch(many, sy, u"T", F(), 0, u"").st.params.size(), 15u);
    // Other symbols.
    Symbols jp{u'＆', u'∪', u'￣'};
    r = charSearch(u"x＆￣y", jp, u"T", F(), 0, u"");
    EXPECT_EQ(r.st.text, u"SELECT * FROM \"T\" WHERE ((\"A\" LIKE ?) AND (NOT \"A\" LIKE ?))");
}

// A group is a 1-based field number then bracketed conditions, groups and conditions joined by the
// symbols and negated by ~. B means BETWEEN, I IN, N NOT IN; every value must be a number or a
// quoted text, '' standing for a quote inside it.
TEST(Sql, FieldSearch) {
    Symbols sy;
    struct Case {
        const char16_t* in;
        const char16_t* where;
        const char* params;
        const char16_t* err;
    } cases[] = {
        {u"2[>10;<20]|3['a*']", u"( (( \"B\" > ? ) AND ( \"B\" < ? )) OR (( \"C\"\"x\" LIKE ? )) )", "10|20|'a*'", u""},
        {u"2[B 1 AND 5]", u"( (( \"B\" BETWEEN ? AND ? )) )", "1|5", u""},
        {u"1[I 'a','b]'', ;|x']", u"( (( \"A\" IN (?, ?) )) )", "'a'|'b]', ;|x'", u""},
        {u"2[N 1, 2.5]", u"( (( \"B\" NOT IN (?, ?) )) )", "1|2.5", u""},
        {u"~2[~>=1]", u"( ( NOT (( NOT \"B\" >= ? ))) )", "1", u""},
        {u"2[<>-3e2]", u"( (( \"B\" <> ? )) )", "-300", u""},
        {u"2[>10", u"", "", u"] がない"},
        {u"9[=1]", u"", "", u"フィールドNo. が不正"},
        {u"2[>10][<5]", u"", "", u"][ 括弧間にAND記号(;), OR記号(|)がない"},
        {u"2>10", u"", "", u"[ がない"},
        {u"[=1]", u"", "", u"フィールドNo. がない"},
        {u"2[?1]", u"", "", u"演算子  or  ' がない"},
        // Injection attempts: values must be numbers or quoted texts.
        {u"2[=1 OR 1=1]", u"", "", u"値が不正"},
        {u"2[=1); DROP TABLE T; --]", u"", "", u"値が不正"},
        {u"1[='a' OR 'x'='x']", u"", "", u"値が不正"},
        {u"1['abc]", u"", "", u"値が不正"},
        {u"2[B 1 OR 5]", u"", "", u"値が不正"},
    };
    for (const auto& c : cases) {
        auto r = fieldSearch(c.in, sy, u"T", F(), u"");
        EXPECT_EQ(r.err, c.err) << u8(c.in);
        if (r.ok()) {
            EXPECT_EQ(r.st.text, u"SELECT * FROM \"T\" WHERE " + std::u16string(c.where)) << u8(c.in);
            EXPECT_EQ(params(r.st), c.params) << u8(c.in);
        }
    }
}

TEST(Sql, TypedTextsChecks) {
    // A type is a name not starting with a digit, optionally followed directly by one bracketed
    // list of numbers; a blank before the bracket or any extra word is refused.
    for (auto t : {u"INTEGER", u"TEXT(20)", u"NUMERIC(10,2)", u"v_1"}) EXPECT_TRUE(validColumnType(t)) << u8(t);
    for (auto t : {u"", u"1INT", u"TEXT(", u"TEXT(a)", u"INT); DROP TABLE T; --", u"TEXT (20)", u"INT DEFAULT 1"})
        EXPECT_FALSE(validColumnType(t)) << u8(t);
    std::u16string n;
    // A definition is a name, then one bracketed list of column definitions and nothing after it;
    // the name is returned in n.
    EXPECT_TRUE(validTableDefinition(u"T2 (A INTEGER, B TEXT(10))", n));
    EXPECT_EQ(n, u"T2");
    EXPECT_TRUE(validTableDefinition(u"表(A INTEGER, B NUMERIC(10,2))", n));
    for (auto t : {u"T2", u"T2 (A INT)); DROP TABLE T; --", u"T2 (A INT) AS SELECT 1", u"T2 (A INT); X", u"(A INT)",
                   u"T2 (A TEXT DEFAULT 'x')", u"T2 (A INT) (B INT)"})
        EXPECT_FALSE(validTableDefinition(t, n)) << u8(t);
    // Keywords count only as whole words outside quotes, and a DELETE with a WHERE is not
    // destructive; a lone trailing semicolon does not make a second statement.
    EXPECT_TRUE(destructiveSql(u"drop table T"));
    EXPECT_TRUE(destructiveSql(u"TRUNCATE T"));
    EXPECT_TRUE(destructiveSql(u"DELETE FROM T"));
    EXPECT_FALSE(destructiveSql(u"DELETE FROM T WHERE A=1"));
    EXPECT_FALSE(destructiveSql(u"SELECT 'drop' FROM T"));
    EXPECT_FALSE(destructiveSql(u"SELECT Dropped FROM T"));
    EXPECT_TRUE(multipleStatements(u"SELECT 1; DROP TABLE T"));
    EXPECT_FALSE(multipleStatements(u"SELECT ';' FROM T;"));
}

TEST(Sql, NumberReading) {
    struct Case {
        const char16_t* in;
        double v;
        const char16_t* err;
    } cases[] = {
        {u"12x", 12, u""}, {u"", 0, u""}, {u"-1.5e3", -1500, u""}, {u"x", 0, u"数字でない [x]"}, {u"+", 0, u"+ - ."},
    };
    for (const auto& c : cases) {
        double v = 0;
        std::u16string e;
        // A leading number is read and the rest ignored, 12x giving 12 and an empty text 0; a
        // non-number fails with the text in brackets.
        EXPECT_EQ(readNumber(c.in, v, e), std::u16string(c.err).empty()) << u8(c.in);
        EXPECT_EQ(e, c.err);
        if (e.empty()) { EXPECT_EQ(v, c.v); }
    }
}

TEST(Sql, SqliteConstraintsByNameFromTheCreateStatement) {
    const std::u16string t =
        u"CREATE TABLE \"a(b\" (id INTEGER CONSTRAINT \"pk,1\" PRIMARY KEY, p TEXT CONSTRAINT fk_p REFERENCES P (code) "
        u"CONSTRAINT nn CHECK (p <> ')'), q TEXT, CONSTRAINT [fk q] FOREIGN KEY (q) REFERENCES Q(x), CHECK (q <> ''), "
        u"CONSTRAINT ck CHECK (length(q) < 9))";
    std::vector<SqlConstraint> cs;
    // Constraints come in order of appearance, names quoted, bracketed or bare, with commas and
    // brackets inside quotes skipped; an unnamed CHECK gets an empty name.
    ASSERT_TRUE(sqliteConstraints(t, cs));
    struct Want {
        const char16_t* type;
        const char16_t* name;
        const char16_t* col;
    } want[] = {
        {u"PRIMARY KEY", u"pk,1", u"id"}, {u"FOREIGN KEY", u"fk_p", u"p"}, {u"CHECK", u"nn", u"p"},
        {u"FOREIGN KEY", u"fk q", u"q"},  {u"CHECK", u"", nullptr},        {u"CHECK", u"ck", nullptr},
    };
    ASSERT_EQ(cs.size(), std::size(want));
    for (size_t i = 0; i < cs.size(); ++i) {
        EXPECT_EQ(cs[i].type, want[i].type) << i;
        EXPECT_EQ(cs[i].name, want[i].name) << i;
        if (want[i].col) EXPECT_EQ(cs[i].columns, std::vector<std::u16string>{want[i].col}) << i;
    }
    std::u16string out;
    // Dropping removes the named clause and fails for an unknown name; adding inserts before the
    // column list's closing bracket, keeping WITHOUT ROWID after it; renaming writes the new name
    // quoted, its quote doubled.
    ASSERT_TRUE(sqliteDropConstraint(t, u"fk q", out));
    EXPECT_EQ(out.find(u"REFERENCES Q"), std::u16string::npos);
    EXPECT_NE(out.find(u"q TEXT, CHECK"), std::u16string::npos) << u8(out);
    ASSERT_TRUE(sqliteDropConstraint(t, u"nn", out));
    EXPECT_NE(out.find(u"REFERENCES P (code) , q TEXT"), std::u16string::npos) << u8(out);
    EXPECT_FALSE(sqliteDropConstraint(t, u"none", out));
    ASSERT_TRUE(sqliteAddConstraint(u"CREATE TABLE T (a INT) WITHOUT ROWID", u"CONSTRAINT k PRIMARY KEY (\"a\")", out));
    EXPECT_EQ(out, u"CREATE TABLE T (a INT, CONSTRAINT k PRIMARY KEY (\"a\")) WITHOUT ROWID");
    ASSERT_TRUE(sqliteRenameCreate(t, u"n\"ew", out));
    EXPECT_EQ(out.rfind(u"CREATE TABLE \"n\"\"ew\" (id INTEGER", 0), 0u) << u8(out);
}
