/*
 * Times saving a changed int or string to an SQLite preference store, and reading an int or a
 * string through Prefs. Every benchmark fills its own store file first, outside the timed loop.
 * The write benchmarks call the store directly and count Save in the time; the read benchmarks
 * move the store into Prefs and must release it with Use(nullptr) before the folder is removed.
 */
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A store file in a fresh folder (under $TMPDIR or /tmp), filled like a played profile.
class StoreFile {
public:
    StoreFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ds-prefs-bench-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer.
        if (mkdtemp(pattern.data())) _dir = pattern;
        store = std::make_unique<prefs::SqlitePreferenceStore>(_dir / "prefs.sqlite");
        for (int i = 0; i < 60; ++i) store->SetInt("Unlocked_Car_" + std::to_string(i), 1);
        store->SetString("AUTH_TOKEN", "bearer " + std::string(40, 't'));
        store->SetString("Car_7", std::string(900, 'j'));
        (void)store->Save();
    }
    ~StoreFile() {
        // The store is let go before its folder is deleted; after a read benchmark it was moved
        // out and is already null.
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    std::unique_ptr<prefs::SqlitePreferenceStore> store;

private:
    std::filesystem::path _dir;
};

void WriteIntAndSave(benchmark::State& state) {
    StoreFile file;
    int coins = 0;
    for (auto _ : state) {
        file.store->SetInt("Currency", ++coins);
        if (!file.store->Save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(WriteIntAndSave)->Repetitions(5)->ReportAggregatesOnly(true);

// A car's loadout JSON, the usual string value.
void WriteLoadoutAndSave(benchmark::State& state) {
    StoreFile file;
    std::string loadout(900, 'x');
    for (auto _ : state) {
        // Flipping the lowest bit turns 'x' into 'y' and back, so each pass saves a changed value
        // of the same length.
        loadout[state.iterations() % loadout.size()] ^= 1;
        file.store->SetString("Car_7", loadout);
        if (!file.store->Save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(WriteLoadoutAndSave)->Repetitions(5)->ReportAggregatesOnly(true);

void ReadIntThroughPrefs(benchmark::State& state) {
    StoreFile file;
    prefs::Prefs::Use(std::move(file.store));
    for (auto _ : state) benchmark::DoNotOptimize(prefs::Prefs::GetInt("Unlocked_Car_42", -1));
    prefs::Prefs::Use(nullptr);
}
BENCHMARK(ReadIntThroughPrefs)->Repetitions(5)->ReportAggregatesOnly(true);

void ReadTokenThroughPrefs(benchmark::State& state) {
    StoreFile file;
    prefs::Prefs::Use(std::move(file.store));
    for (auto _ : state) benchmark::DoNotOptimize(prefs::Prefs::GetString("AUTH_TOKEN"));
    prefs::Prefs::Use(nullptr);
}
BENCHMARK(ReadTokenThroughPrefs)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
