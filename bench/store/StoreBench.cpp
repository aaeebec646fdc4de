// The favourites store against the same statements issued straight through SQLite's C API,
// on two files of the same schema in one run: the ratio of each pair is the layer's cost.
#include "Varnelo/store/LocalDataManager.h"
#include "Varnelo/store/LocalGif.h"
#include "dispatch/MainLoop.h"
#include "persistence/Realm.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sqlite3.h>
#include <stdlib.h>
#include <string>
#include <vector>

using varnelo::LocalDataManager;
using varnelo::LocalGif;

namespace {

// Both stores hold these 100 rows, and reads and saves cycle through them by index.
constexpr int favouriteCount = 100;

// The same index always yields the same fields, so ids such as id7 match across favouriteIds and
// the saves. userID, source and synched keep their default values.
LocalGif favourite(int index) {
    LocalGif result;
    result.id = "id" + std::to_string(index);
    result.type = "gif";
    result.url = "https://media.example/" + result.id + "/giphy.gif";
    result.rating = "pg";
    result.title = "Favourite number " + std::to_string(index);
    result.score = index;
    result.width = "200";
    result.mp4 = "https://media.example/" + result.id + "/giphy.mp4";
    result.mp4FixedWidth = "https://media.example/" + result.id + "/200.mp4";
    result.mp4Size = "123456";
    result.height = "200";
    result.collectionHeight = "480";
    result.importDatetime = "2026-12-13T19:00:00.000Z";
    return result;
}

// Builds a whole object for each index only to read its id.
std::vector<std::string> favouriteIds() {
    std::vector<std::string> ids;
    for (int index = 0; index < favouriteCount; ++index)
        ids.push_back(favourite(index).id);
    return ids;
}

// A second file of the favourites schema, driven by hand-written C API calls with the same
// SQL the store issues, prepared once.
class BareStore {
public:
    // Copies the store's configuration and changes only the file name. The persistence layer opens
    // that file in its own scope to set up the schema, and its handle is destroyed before SQLite
    // opens the file read-write without the create flag, which requires the file to exist.
    BareStore() {
        auto configuration = LocalDataManager::configuration();
        configuration.fileURL.replace_filename("bare.sqlite");
        { auto made = persistence::Realm::open(configuration); }
        sqlite3_open_v2(configuration.fileURL.c_str(), &database_, SQLITE_OPEN_READWRITE, nullptr);
        // This column order fixes the positions that get reads (0-6 texts, 7 score, 8-14 texts, 15
        // synched) and that save binds, one higher.
        const std::string columns =
            "\"id\", \"type\", \"url\", \"userID\", \"source\", \"rating\", \"title\", "
            "\"score\", \"width\", \"mp4\", \"mp4FixedWidth\", \"mp4Size\", \"height\", "
            "\"collectionHeight\", \"importDatetime\", \"synched\"";
        std::string updates;
        // Skips id, building for example "type" = excluded."type", ..., so a conflict on id
        // rewrites every other column.
        for (const auto& column : LocalGif::schema().columns) {
            if (column.name == "id")
                continue;
            updates += (updates.empty() ? "\"" : ", \"") + column.name + "\" = excluded.\"" +
                       column.name + "\"";
        }
        select_ = prepare("SELECT " + columns + " FROM \"LocalGif\" WHERE \"id\" = ?1");
        upsert_ = prepare("INSERT INTO \"LocalGif\" (" + columns +
                          ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                          "?14, ?15, ?16) ON CONFLICT (\"id\") DO UPDATE SET " +
                          updates);
        // BEGIN IMMEDIATE takes the write lock when each save starts rather than at its first
        // write.
        begin_ = prepare("BEGIN IMMEDIATE");
        commit_ = prepare("COMMIT");
    }
    ~BareStore() {
        for (sqlite3_stmt* statement : {select_, upsert_, begin_, commit_})
            sqlite3_finalize(statement);
        sqlite3_close(database_);
    }

    // SQLITE_STATIC means id must stay alive until the step. The reset and the cleared bindings
    // ready the statement for the next call, whether or not a row came back. When no row matches,
    // out is left untouched.
    bool get(const std::string& id, LocalGif& out) {
        sqlite3_bind_text(select_, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        const bool found = sqlite3_step(select_) == SQLITE_ROW;
        if (found) {
            // Pointers in column order 0-6; column 7 is the numeric score, read on its own.
            std::string* texts[] = {&out.id,     &out.type,   &out.url,  &out.userID,
                                    &out.source, &out.rating, &out.title};
            for (int index = 0; index < 7; ++index)
                *texts[index] = text(index);
            out.score = sqlite3_column_double(select_, 7);
            std::string* rest[] = {&out.width,         &out.mp4,    &out.mp4FixedWidth,
                                   &out.mp4Size,       &out.height, &out.collectionHeight,
                                   &out.importDatetime};
            for (int index = 0; index < 7; ++index)
                *rest[index] = text(8 + index);
            out.synched = sqlite3_column_int(select_, 15) != 0;
        }
        sqlite3_reset(select_);
        sqlite3_clear_bindings(select_);
        return found;
    }

    // Binds all 16 parameters without copying the strings, so object must outlive the upsert's
    // step, which it does within this call. Then it runs BEGIN, the upsert and COMMIT in that
    // order.
    bool save(const LocalGif& object) {
        const std::string* texts[] = {&object.id,     &object.type,   &object.url,  &object.userID,
                                      &object.source, &object.rating, &object.title};
        for (int index = 0; index < 7; ++index)
            bind(index + 1, *texts[index]);
        sqlite3_bind_double(upsert_, 8, object.score);
        const std::string* rest[] = {&object.width,         &object.mp4,
                                     &object.mp4FixedWidth, &object.mp4Size,
                                     &object.height,        &object.collectionHeight,
                                     &object.importDatetime};
        for (int index = 0; index < 7; ++index)
            bind(index + 9, *rest[index]);
        sqlite3_bind_int(upsert_, 16, object.synched);
        // Short-circuits at the first statement that does not end with SQLITE_DONE.
        bool saved = step(begin_) && step(upsert_) && step(commit_);
        sqlite3_clear_bindings(upsert_);
        // The failed statement may have left a transaction open, so it is rolled back.
        if (!saved)
            sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
        return saved;
    }

private:
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times; -1 reads the
    // SQL up to its terminator.
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(database_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr);
        return statement;
    }
    // The length comes from sqlite3_column_bytes, so the string keeps any embedded zero bytes.
    std::string text(int index) {
        return {reinterpret_cast<const char*>(sqlite3_column_text(select_, index)),
                static_cast<std::size_t>(sqlite3_column_bytes(select_, index))};
    }
    void bind(int position, const std::string& value) {
        sqlite3_bind_text(upsert_, position, value.data(), static_cast<int>(value.size()),
                          SQLITE_STATIC);
    }
    // Resets right after stepping so the statement can run again. Only SQLITE_DONE counts as
    // success, so a statement that returns a row reports failure.
    static bool step(sqlite3_stmt* statement) {
        const int result = sqlite3_step(statement);
        sqlite3_reset(statement);
        return result == SQLITE_DONE;
    }

    sqlite3* database_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

// Saves each favourite as its own one-element batch and discards the result; it runs first in
// LayerGetObject so that the reads find rows.
void fillLayer() {
    for (int index = 0; index < favouriteCount; ++index)
        static_cast<void>(LocalDataManager::save(std::vector{favourite(index)}, true));
}

// A function-local static is built and filled only on first use, so BareGetObject and BareSave
// share one file and one set of prepared statements.
BareStore& bareStore() {
    static BareStore store = [] {
        BareStore made;
        for (int index = 0; index < favouriteCount; ++index)
            made.save(favourite(index));
        return made;
    }();
    return store;
}

void LayerGetObject(benchmark::State& state) {
    fillLayer();
    const auto ids = favouriteIds();
    std::size_t next = 0;
    for (auto _ : state) {
        // The modulo cycles through the 100 ids, so next = 150 reads id50.
        auto found = LocalDataManager::getObject<LocalGif>(ids[next++ % ids.size()]);
        benchmark::DoNotOptimize(found);
    }
}

void BareGetObject(benchmark::State& state) {
    auto& bare = bareStore();
    const auto ids = favouriteIds();
    std::size_t next = 0;
    for (auto _ : state) {
        LocalGif found;
        benchmark::DoNotOptimize(bare.get(ids[next++ % ids.size()], found));
        benchmark::DoNotOptimize(found);
    }
}

// Every save stores a real change (a new score), so no layer can skip it as a rewrite of the
// same row.
void LayerSave(benchmark::State& state) {
    // One single-item batch per row, reused. The score is set to the running count before each
    // save, so the 101st save writes row 0 with score 101.
    std::vector<std::vector<LocalGif>> batches;
    for (int index = 0; index < favouriteCount; ++index)
        batches.push_back({favourite(index)});
    std::size_t next = 0;
    for (auto _ : state) {
        auto& batch = batches[next % batches.size()];
        batch.front().score = static_cast<double>(++next);
        benchmark::DoNotOptimize(LocalDataManager::save(batch, true));
    }
}

void BareSave(benchmark::State& state) {
    auto& bare = bareStore();
    std::vector<LocalGif> objects;
    for (int index = 0; index < favouriteCount; ++index)
        objects.push_back(favourite(index));
    std::size_t next = 0;
    for (auto _ : state) {
        // Same cycling as LayerSave, so both sides write the same rows with the same scores.
        auto& object = objects[next % objects.size()];
        object.score = static_cast<double>(++next);
        benchmark::DoNotOptimize(bare.save(object));
    }
}

BENCHMARK(LayerGetObject);
BENCHMARK(BareGetObject);
BENCHMARK(LayerSave);
BENCHMARK(BareSave);

} // namespace

// The store lives in a fresh sandbox, used from this thread as the main queue. The sandbox, and
// with it both SQLite files, is in memory (/dev/shm), so the saves time the layer and SQLite
// rather than the disk's flushes.
int main(int argc, char** argv) {
    // mkdtemp replaces the trailing XXXXXX in place, so home ends up holding the new directory's
    // path; data() gives the writable buffer it needs.
    std::string home = "/dev/shm/varnelo-bench-XXXXXX";
    if (::mkdtemp(home.data()) == nullptr)
        return 2;
    ::setenv("VARNELO_HOME", home.c_str(), 1);
    // Bound before the benchmarks run, so every store call below is made on the bound thread.
    dispatch::mainloop::bindToCurrentThread();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The error_code overload keeps a failed removal from throwing; the error is not checked.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
