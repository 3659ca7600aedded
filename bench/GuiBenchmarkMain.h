#pragma once
// main of a benchmark program that needs a QApplication: it runs on the
// display in DISPLAY, else on Qt's offscreen platform.

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

#define ZUV_GUI_BENCHMARK_MAIN()                                                                             \
    int main(int argc, char** argv) {                                                                        \
        if (std::getenv("DISPLAY") == nullptr)                                                               \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QApplication app(argc, argv);                                                                        \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
