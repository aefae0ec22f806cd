#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace demo {

// A failure of the database itself (not of a request): the server answers 500 and logs it.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value bound to or read from a statement: SQL NULL, an integer, a real or a text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One row of a query's result, by column position.
class Row {
public:
    explicit Row(std::vector<SqlValue> columns)
        : m_columns(std::move(columns))
    {
    }
    bool isNull(std::size_t i) const { return std::holds_alternative<std::nullptr_t>(m_columns.at(i)); }
    std::int64_t integer(std::size_t i) const;
    double real(std::size_t i) const;
    std::string text(std::size_t i) const;
    std::optional<std::string> optionalText(std::size_t i) const;

private:
    std::vector<SqlValue> m_columns;
};

// A prepared statement. Every value goes in through bind(), never into the SQL text.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const SqlValue& value);
    // Runs the statement to its end and returns every row.
    std::vector<Row> rows();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement { nullptr };
};

// The demo store's SQLite database. Not thread-safe: the server serialises its use.
class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL without parameters (schema statements), several statements allowed.
    void exec(const std::string& sql);
    // A statement with its values bound in order (?1, ?2, ...).
    std::vector<Row> query(std::string_view sql, const std::vector<SqlValue>& values = {});
    std::optional<Row> queryOne(std::string_view sql, const std::vector<SqlValue>& values = {});
    void run(std::string_view sql, const std::vector<SqlValue>& values = {});
    std::int64_t lastInsertId() const;
    int changes() const;

    // Everything run inside fn is committed together, or rolled back when fn throws.
    template<class Fn>
    void transaction(Fn fn)
    {
        exec("BEGIN IMMEDIATE");
        try {
            fn();
        } catch (...) {
            exec("ROLLBACK");
            throw;
        }
        exec("COMMIT");
    }

private:
    sqlite3* m_db { nullptr };
};

}
