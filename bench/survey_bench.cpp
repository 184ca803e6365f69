// A survey row against making the map alone, both on one thread as a batch job
// runs them: BM_make_map / BM_survey_seed is the share of a survey that is
// generation (the rest: encoding, SHA-256 and the scans over the fields).
#include <benchmark/benchmark.h>

#include "survey/survey.h"
#include "zorv/generator.hpp"

namespace {

void BM_make_map(benchmark::State& state) {
  zorv::Map map;
  zorv::Options options;
  options.threads = 1;
  std::int32_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(zorv::generate_into(map, seed++, options));
}
BENCHMARK(BM_make_map)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_survey_seed(benchmark::State& state) {
  zorv::Surveyor surveyor;
  zorv::SurveyRow row;
  std::int32_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(surveyor.survey(seed++, {}, row));
}
BENCHMARK(BM_survey_seed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// A row only as far as a condition needs (find): each stage against BM_survey_seed.
void BM_survey_until(benchmark::State& state) {
  zorv::Surveyor surveyor;
  zorv::SurveyRow row;
  const auto stage = static_cast<zorv::SurveyStage>(state.range(0));
  std::int32_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(surveyor.survey(seed++, {}, row, stage));
}
BENCHMARK(BM_survey_until)
    ->ArgName("stage")
    ->Arg(int(zorv::SurveyStage::ground))
    ->Arg(int(zorv::SurveyStage::plants))
    ->Arg(int(zorv::SurveyStage::fort))
    ->Arg(int(zorv::SurveyStage::solids))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
