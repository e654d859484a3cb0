// The word filter on a 200-byte chat line with the build's table, against the least any
// ordered chain must do: one plain search per entry over the same line.

#include <string>
#include <string_view>

#include "protocol/packet_sender.hpp"
#include "protocol/word_filter.hpp"
#include "ratio.hpp"

namespace {

// A chat line of mixed Korean and Latin text, exactly 200 bytes, with one masked word.
std::string chat_line() {
    std::string line =
        "\xEC\x98\xA4\xEB\x8A\x98 \xEC\x82\xAC\xEB\x83\xA5 \xEA\xB0\x99\xEC\x9D\xB4 "
        "\xED\x95\x98\xEC\x8B\xA4 \xEB\xB6\x84? north gate, bring wood and stone "
        "\xEB\xB3\x91\xEC\x8B\xA0 ";
    while (line.size() < 200)
        line += "ok go ";
    line.resize(200);
    return line;
}

const std::string kLine = chat_line();

void BM_CheckList(benchmark::State& state) {
    for (auto _ : state) {
        std::string out = protocol::CPacketSender::CheckList(kLine);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_CheckList);

void BM_PlainFinds(benchmark::State& state) {
    auto table = protocol::word_filter_table();
    for (auto _ : state) {
        std::size_t hits = 0;
        std::string_view line = kLine;
        benchmark::DoNotOptimize(line);
        for (const auto& e : table)
            hits += line.find(e.search) != std::string_view::npos;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainFinds);

}  // namespace

int main(int argc, char** argv) {
    ironmere_bench::RatioSpec spec;
    spec.name = "word_filter";
    spec.numerator = "BM_CheckList";
    spec.denominator = "BM_PlainFinds";
    spec.op = "<=";
    spec.target = 1.5;
    return ironmere_bench::run_with_ratio(argc, argv, spec);
}
