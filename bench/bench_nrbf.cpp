/*
 * Measures an in-memory round trip of one save object: it is built once, then each iteration
 * serialises it to a string and parses that back.
 */
#include <benchmark/benchmark.h>

#include "platform/store/nrbf.hpp"

using namespace eng::nrbf;

namespace {

// The board the game saves on every move.
Object MainSave() {
  Object o{"MainSave", "Cascade, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", {}};
  const char* ints[] = {"score", "multiplier", "hCCounter", "discard", "UndoCount", "CurrentLevel", "XPCount"};
  // Keys take the form C# gives the field behind an auto-property, such as <score>k__BackingField;
  // the values run from 0 to 600.
  for (int i = 0; i < 7; ++i) o.Set(std::string("<") + ints[i] + ">k__BackingField", Value::Int(100 * i));
  // The empty entries put nulls among the strings, so they are measured too.
  o.Set("slots", Value::StrArray({"H5", std::nullopt, "S12", "D1"}));
  o.Set("SlotsCardTypes", Value::StrArray({"Normal", std::nullopt, std::nullopt, "Wild"}));
  o.Set("SpawnCardTypes", Value::Str("Normal"));
  o.Set("spawn", Value::StrArray({"C7", std::nullopt}));
  o.Set("PowerupPoints", Value::IntArray({1, 0, 2, 0, 5}));
  o.Set("Version", Value::Int(2));
  return o;
}

}  // namespace

static void BM_NrbfWriteRead(benchmark::State& state) {
  Object save = MainSave();
  for (auto _ : state) {
    std::string bytes = Write(save);
    auto back = Read(bytes);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_NrbfWriteRead);
