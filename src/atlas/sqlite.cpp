/*
 * Keeps a SQLite connection and its prepared statements as objects that release their handles when
 * destroyed. A statement comes from a connection, takes its parameters, is stepped row by row, has
 * its columns read while a row is current, and is reset before it runs again. Errors from
 * preparing and stepping stay in the statement as text, so one look after the last step covers
 * both.
 */
#include "atlas/sqlite.h"

namespace zorv {

namespace {

// SQLite here reads a name starting with "file:" as a URI ("file:a.db?mode=memory"
// would write nothing): such a relative name is made a plain path to the same file.
std::string file_name_as_given(const std::string& path) {
  return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

}  // namespace

Database::~Database() { close(); }

bool Database::open(const std::string& path, bool create, std::string& error) {
  close();
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  // A failed open normally still leaves a handle that carries the message; it is null only when
  // SQLite could not allocate it. The message has to be copied before close() frees its owner.
  if (sqlite3_open_v2(file_name_as_given(path).c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    close();
    return false;
  }
  // Another task may hold the file for a moment (a merge reading it).
  sqlite3_busy_timeout(db_, 10000);
  return true;
}

void Database::close() {
  // The v2 close accepts statements that are still alive: SQLite keeps the connection until the
  // last of them is finalized, so a Statement may outlive its Database.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Database::run(const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

bool Database::attach(const std::string& path, const std::string& schema, std::string& error) {
  Statement attach(db_, "ATTACH DATABASE ? AS " + schema);
  // Bound as a parameter, a path with quotes in it cannot break the SQL.
  attach.bind(1, file_name_as_given(path));
  attach.step();
  error = attach.error();
  return error.empty();
}

Statement Database::prepare(const std::string& sql) { return Statement(db_, sql); }

std::string Database::last_error() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) error_ = sqlite3_errmsg(db);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), statement_(other.statement_), error_(std::move(other.error_)) {
  // Finalizing null does nothing, so the statement is released once, by its new owner.
  other.statement_ = nullptr;
}

void Statement::bind(int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so text may be a temporary.
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }

void Statement::bind(int index, double value) { sqlite3_bind_double(statement_, index, value); }

bool Statement::step() {
  // Preparing failed, or the text held no SQL; error_ keeps what the constructor put there.
  if (!statement_) return false;
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
  return false;
}

void Statement::reset() {
  sqlite3_reset(statement_);
  // sqlite3_reset alone keeps the old parameters; once cleared, one not bound again reads as NULL.
  sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }
double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }
bool Statement::is_null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string Statement::text(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string();
}

}  // namespace zorv
