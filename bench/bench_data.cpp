// Player data speed on the desktop store: one full save, and a cold start that loads everything.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "app/HostBridge.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "host/desktop/DesktopHost.h"

namespace {

// A desktop store in a temp folder with saved data in it; reports off so no network is involved.
class DataWorld {
public:
    DataWorld() {
        engine::log::setLevel(engine::LogLevel::Warn);
        _dir = std::filesystem::temp_directory_path() / ("fizzlark-bench-data-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_dir);
        engine::UserDefault::resetForTesting();
        engine::UserDefault::setDatabasePath((_dir / "userdefault.sqlite").string());
        _host = DesktopHost::open(_dir.string());
        HostBridge::setHost(_host.get());
        UserRecord::setReportUrl("");
        GameData::instance();
    }
    ~DataWorld() {
        GameData::resetForTesting();
        UserRecord::resetForTesting();
        HostBridge::setHost(nullptr);
        _host.reset();
        engine::UserDefault::resetForTesting();
        engine::HttpClient::destroyInstance();
        std::filesystem::remove_all(_dir);
    }

private:
    std::filesystem::path _dir;
    std::unique_ptr<DesktopHost> _host;
};

void BM_FullSave(benchmark::State& state) {
    DataWorld world;
    GameData* data = GameData::instance();
    for (auto _ : state) {
        data->save();
    }
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMicrosecond);

void BM_ColdLoad(benchmark::State& state) {
    DataWorld world;
    for (auto _ : state) {
        GameData::resetForTesting();
        UserRecord::resetForTesting();
        benchmark::DoNotOptimize(GameData::instance());
    }
}
BENCHMARK(BM_ColdLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
