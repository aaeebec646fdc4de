#pragma once

#include "foundation/Error.h"
#include "persistence/Schema.h"
#include "persistence/Value.h"

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace persistence {

// One prepared SQLite statement, prepared once and reused. Values are only ever bound as
// parameters; the SQL text itself comes from the program.
class Statement {
public:
    [[nodiscard]] static foundation::Expected<Statement> prepare(sqlite3* database,
                                                                 const std::string& sql);

    // Binds `value` to the parameter at `position` (1-based). A text value is not copied: it
    // must outlive the statement's next step(), which a Use scope guarantees.
    [[nodiscard]] foundation::Status bind(int position, const Value& value);
    foundation::Status bind(int position, Value&& value) = delete;
    // True when a row is ready to be read, false when the statement has finished.
    [[nodiscard]] foundation::Expected<bool> step();
    [[nodiscard]] Value column(int index, ColumnType type) const;

    // Resets the statement and clears its bindings when the scope ends, so the next use
    // starts afresh whichever way this one returned.
    class [[nodiscard]] Use {
    public:
        explicit Use(Statement& statement) : statement_(statement) {}
        ~Use() { statement_.reset(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        Statement& statement_;
    };

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    void reset();
    [[nodiscard]] foundation::Error error(const char* action) const;

    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// Runs SQL that takes no parameters and yields no rows the caller needs (transaction control,
// table definitions, pragmas).
[[nodiscard]] foundation::Status execute(sqlite3* database, const std::string& sql);

} // namespace persistence
