// web_service.cpp - benchmark: one web-service request round trip to the local stand-in service
// (query, scrambling, log line, GET, parse, read), and md5File on a 10 MB file beside md5sum run
// on the same file in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gl_test_context.h"
#include "network/file_digest.h"
#include "network/xml_layer.h"
#include "test_web_service.h"

static void webRequestRoundTrip(benchmark::State& state) {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    tempDir dir;
    testWebService_t service;
    xml_layer_t client;
    client.setHost(service.host().c_str());
    client.logPath = dir.file("XML_log.txt");
    account_t account;
    account.id = 42;
    for (auto _ : state) benchmark::DoNotOptimize(client.joinserver(77, &account));
    if (service.queries().size() != size_t(state.iterations())) state.SkipWithError("a request was lost");
}
BENCHMARK(webRequestRoundTrip)->Unit(benchmark::kMillisecond);

namespace {
// The 10 MB file both digests read, made once.
const std::string& tenMegabyteFile() {
    static tempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("ten_mb.bin");
        std::string bytes(10'000'000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 2654435761u) >> 24);
        writeBytes(p, bytes);
        return p;
    }();
    return path;
}
}  // namespace

static void md5FileTenMegabytes(benchmark::State& state) {
    char digest[33];
    for (auto _ : state) benchmark::DoNotOptimize(md5File(digest, tenMegabyteFile().c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * 10'000'000);
}
BENCHMARK(md5FileTenMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// md5sum as a child process on the same file: the reference the line above is read against.
static void md5sumTenMegabytes(benchmark::State& state) {
    const std::string command = "md5sum '" + tenMegabyteFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("md5sum failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * 10'000'000);
}
BENCHMARK(md5sumTenMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime();
