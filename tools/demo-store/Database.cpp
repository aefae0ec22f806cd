#include "Database.h"

namespace demo {

std::int64_t Row::integer(std::size_t i) const
{
    auto& v = m_columns.at(i);
    if (auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    if (auto* d = std::get_if<double>(&v))
        return static_cast<std::int64_t>(*d);
    return 0;
}

double Row::real(std::size_t i) const
{
    auto& v = m_columns.at(i);
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* n = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*n);
    return 0;
}

std::string Row::text(std::size_t i) const
{
    return optionalText(i).value_or("");
}

std::optional<std::string> Row::optionalText(std::size_t i) const
{
    auto& v = m_columns.at(i);
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    if (auto* n = std::get_if<std::int64_t>(&v))
        return std::to_string(*n);
    return std::nullopt;
}

Statement::Statement(sqlite3* db, std::string_view sql)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string("prepare: ") + sqlite3_errmsg(db) + " in " + std::string(sql));
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement& Statement::bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value))
        rc = sqlite3_bind_null(m_statement, index);
    else if (auto* n = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(m_statement, index, *n);
    else if (auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(m_statement, index, *d);
    else {
        auto& s = std::get<std::string>(value);
        rc = sqlite3_bind_text(m_statement, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw DatabaseError(std::string("bind: ") + sqlite3_errmsg(m_db));
    return *this;
}

std::vector<Row> Statement::rows()
{
    std::vector<Row> result;
    for (;;) {
        int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw DatabaseError(std::string("step: ") + sqlite3_errmsg(m_db));
        int count = sqlite3_column_count(m_statement);
        std::vector<SqlValue> columns;
        columns.reserve(std::size_t(count));
        for (int c = 0; c < count; ++c) {
            switch (sqlite3_column_type(m_statement, c)) {
            case SQLITE_INTEGER:
                columns.emplace_back(std::int64_t(sqlite3_column_int64(m_statement, c)));
                break;
            case SQLITE_FLOAT:
                columns.emplace_back(sqlite3_column_double(m_statement, c));
                break;
            case SQLITE_NULL:
                columns.emplace_back(nullptr);
                break;
            default: {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c));
                columns.emplace_back(std::string(text ? text : "", std::size_t(sqlite3_column_bytes(m_statement, c))));
            }
            }
        }
        result.emplace_back(std::move(columns));
    }
    return result;
}

Database::Database(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw DatabaseError("open " + path + ": " + message);
    }
    exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
}

Database::~Database()
{
    sqlite3_close(m_db);
}

void Database::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError("exec: " + message);
    }
}

std::vector<Row> Database::query(std::string_view sql, const std::vector<SqlValue>& values)
{
    Statement statement(m_db, sql);
    for (std::size_t i = 0; i < values.size(); ++i)
        statement.bind(int(i + 1), values[i]);
    return statement.rows();
}

std::optional<Row> Database::queryOne(std::string_view sql, const std::vector<SqlValue>& values)
{
    auto rows = query(sql, values);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

void Database::run(std::string_view sql, const std::vector<SqlValue>& values)
{
    query(sql, values);
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

}
