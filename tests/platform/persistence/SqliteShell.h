#pragma once

#include <filesystem>
#include <string>

// Outside views of a database file for tests: what the sqlite3 program reads from it, and
// its raw bytes.
namespace testsupport {

// Runs the sqlite3 program on `file` with `sql` and returns what it printed ("|" between
// columns, one line per row). Fails the test when the program fails.
std::string sqlite3Output(const std::filesystem::path& file, const std::string& sql);

std::string fileBytes(const std::filesystem::path& file);

} // namespace testsupport
