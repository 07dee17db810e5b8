// The app's readers of outside JSON on objects of 100,000 members (about
// 1.9 MB), beside the library's unordered parse of the same text in the same
// run: the app's ordered reader alone, the version file, an AI reply, and a
// package whose manifest and vermilux/project.json both hold such an object.
// The last lines give each as a multiple of that baseline and in seconds; the
// goal is linear reading, every reader under 0.5 s.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "common/json_parse.h"
#include "services/ai/ai_json_read.h"
#include "services/ai/ai_replies.h"
#include "services/update_info.h"
#include "services/vpp_package/vpp.h"
#include "timing_reporter.h"

namespace {

constexpr int kMembers = 100'000;

// `{"<head>", "m0":"v0", …}`: an object whose members follow `head`.
std::string wideObject(const std::string& head) {
    std::string text = "{" + head;
    for (int i = 0; i < kMembers; ++i) {
        if (i > 0 || !head.empty()) text += ",";
        text += "\"m" + std::to_string(i) + "\":\"v" + std::to_string(i) + "\"";
    }
    return text + "}";
}

const std::string& plainText() {
    static const std::string text = wideObject("");
    return text;
}

QByteArray packageBytes() {
    vx::app::VppPackage files;
    files.set(QStringLiteral("manifest.json"),
              QString::fromStdString(wideObject(R"("format_version":"1.1","artifacts":[])")));
    files.set(QStringLiteral("vermilux/project.json"),
              QString::fromStdString(wideObject(R"("document":{})")));
    return vx::app::Vpp::exportZip(files);
}

vx::app::VppAssetLoader schemaLoader() {
    return [](const QString& path) {
        QFile file(QStringLiteral(VX_VPP_ASSETS_DIR "/") + path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("schema missing");
        return QString::fromUtf8(file.readAll());
    };
}

void BM_UnorderedParse(benchmark::State& state) {
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(nlohmann::json::parse(plainText()));
}
BENCHMARK(BM_UnorderedParse)->Unit(benchmark::kMillisecond);

void BM_OrderedParse(benchmark::State& state) {
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(vx::app::parseOrderedJson(plainText()));
}
BENCHMARK(BM_OrderedParse)->Unit(benchmark::kMillisecond);

void BM_VersionFile(benchmark::State& state) {
    const QString text = QString::fromStdString(wideObject(R"("version":"9.9.9")"));
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(vx::app::UpdateInfo::parse(text));
}
BENCHMARK(BM_VersionFile)->Unit(benchmark::kMillisecond);

void BM_AiReply(benchmark::State& state) {
    const QByteArray text = QByteArray::fromStdString(
        wideObject(R"("choices":[{"message":{"role":"assistant","content":"hola"}}])"));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        const std::optional<vx::app::Json> reply = vx::app::parseJson(text);
        benchmark::DoNotOptimize(vx::app::openAiReplyText(*reply));
    }
}
BENCHMARK(BM_AiReply)->Unit(benchmark::kMillisecond);

void BM_PackageImport(benchmark::State& state) {
    const QByteArray bytes = packageBytes();
    const vx::app::VppAssetLoader loader = schemaLoader();
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(vx::app::Vpp::importProjectBytes(bytes, {}, loader));
}
BENCHMARK(BM_PackageImport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::printf("object of %d members: %zu bytes\n", kMembers, plainText().size());
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        const double base = times.seconds("BM_UnorderedParse");
        if (base <= 0) return;
        for (const char* name : {"BM_OrderedParse", "BM_VersionFile", "BM_AiReply", "BM_PackageImport"}) {
            const double ours = times.seconds(name);
            if (ours > 0)
                std::printf("%s: %.2f x the unordered parse, %.3f s (goal: under 0.5 s)\n", name, ours / base,
                            ours);
        }
    });
}
