#include "tests/support/file_contents.h"

#include <fstream>
#include <iterator>

#include "app/core/sqlite/sqlite.h"

namespace tovra::testing {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int64_t countRows(const std::filesystem::path& file, const std::string& table) {
  sqlite::Connection connection = sqlite::Connection::open(file, sqlite::OpenMode::readOnly);
  // A table name cannot be bound; callers pass their own literals.
  return connection.queryOne("SELECT COUNT(*) AS n FROM " + table)->getInt("n").value_or(-1);
}

}  // namespace tovra::testing
