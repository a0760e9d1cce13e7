// The window store when it holds far more than its 100 entries (grown by
// hand, or written by another program): storing one new window into a store
// of 10,000 entries, which cuts it back to 100, against the least any store
// of QSettings pays for that file, reading it whole and writing one entry
// back. And the same for a store of 100 entries, where nothing is cut.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "best_time_reporter.h"
#include "windows/window_store.h"

namespace {

// The file of a store of `entries` entries, made once through QSettings.
QByteArray StoreBytes(int entries) {
    const QString path = vislib::WindowStorePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    {
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup("Windows");
        for (int i = 0; i < entries; ++i) {
            file.beginGroup(QString("window %1").arg(i));
            file.setValue("Left", i % 1000);
            file.setValue("Top", i % 700);
            file.setValue("Width", 320);
            file.setValue("Height", 240);
            file.setValue("Order", i + 1);
            file.endGroup();
        }
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void PutStore(const QByteArray& bytes) {
    QFile file(vislib::WindowStorePath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

const QByteArray& Store(int entries) {
    static const QByteArray big = StoreBytes(10000), small = StoreBytes(100);
    return entries == 100 ? small : big;
}

// Each iteration starts from the whole store again, untimed.
void BM_StoreWindowPlace(benchmark::State& state, int entries) {
    const QByteArray& bytes = Store(entries);
    for (auto _ : state) {
        state.PauseTiming();
        PutStore(bytes);
        state.ResumeTiming();
        vislib::StoreWindowPlace("new window", QRect(10, 20, 320, 240));
    }
}

void BM_BareSettingsReadAndWrite(benchmark::State& state, int entries) {
    const QByteArray& bytes = Store(entries);
    for (auto _ : state) {
        state.PauseTiming();
        PutStore(bytes);
        state.ResumeTiming();
        QSettings file(vislib::WindowStorePath(), QSettings::IniFormat);
        file.beginGroup("Windows");
        benchmark::DoNotOptimize(file.childGroups());
        file.setValue("new window/Left", 10);
        file.sync();
    }
}

constexpr int kRounds = 5;

void RegisterRounds() {
    for (int round = 0; round < kRounds; ++round)
        for (int entries : {10000, 100}) {
            const std::string suffix = "/" + std::to_string(entries);
            benchmark::RegisterBenchmark(("BM_BareSettingsReadAndWrite" + suffix).c_str(),
                                         BM_BareSettingsReadAndWrite, entries)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_StoreWindowPlace" + suffix).c_str(), BM_StoreWindowPlace, entries)
                ->Unit(benchmark::kMillisecond);
        }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
    Store(100);
    RegisterRounds();
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int entries : {10000, 100}) {
        const std::string suffix = "/" + std::to_string(entries);
        const double bare = reporter.Of("BM_BareSettingsReadAndWrite" + suffix);
        const double ours = reporter.Of("BM_StoreWindowPlace" + suffix);
        if (bare > 0 && ours > 0)
            std::printf("store one window into a store of %d entries / bare QSettings read and write: %.2f "
                        "(%.1f ms, bare %.1f ms)\n",
                        entries, ours / bare, ours * 1e3, bare * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
