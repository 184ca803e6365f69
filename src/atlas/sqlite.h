// A thin hold on SQLite: a database and its prepared statements as values
// that close themselves, and every failure as the database's own message.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zorv {

class Statement;

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (create: or makes) the file; false with the reason in error.
  bool open(const std::string& path, bool create, std::string& error);
  void close();
  // Opens another database file under the name schema, as ATTACH does.
  bool attach(const std::string& path, const std::string& schema, std::string& error);
  // Runs statements that return no rows; false with the reason in error.
  bool run(const std::string& sql, std::string& error);
  // A statement; its error() tells whether preparing it failed.
  Statement prepare(const std::string& sql);
  std::string last_error() const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1.
  void bind(int index, const std::string& text);
  void bind(int index, std::int64_t value);
  void bind(int index, double value);
  // True while a row is there to read; false at the end or on a failure
  // (then error() says which).
  bool step();
  // Ready to run again with new parameters.
  void reset();
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  bool is_null(int column) const;
  const std::string& error() const { return error_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  std::string error_;
};

}  // namespace zorv
