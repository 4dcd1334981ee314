// Template expansion over long lists and a typical widget template.
#include <benchmark/benchmark.h>

#include "model/template/JFormat.h"

namespace {

using kestrel::JFormatter;
using kestrel::TemplateVars;
using Json = kestrel::TemplateValue::Json;

void BM_ListOfRows(benchmark::State& state) {
  Json rows = Json::array();
  for (int i = 0; i < state.range(0); ++i) rows.push_back("row <" + std::to_string(i) + ">");
  TemplateVars vars;
  vars.Set("rows", rows);
  const JFormatter jf;
  for (auto _ : state)
    benchmark::DoNotOptimize(jf.format("<ul>{list rows}\n  <li id='r{$}'>{rows[$]!h}</li>{/list}\n</ul>", vars));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListOfRows)->Arg(10)->Arg(1000)->Arg(10000);

void BM_WidgetTemplate(benchmark::State& state) {
  TemplateVars vars;
  vars.SetAll(Json{{"id", "Button1"},
                   {"value", "Press <me>"},
                   {"left", 10},
                   {"top", 20},
                   {"width", "100%"},
                   {"height", 40},
                   {"hidden", false},
                   {"icon", ""},
                   {"style", "color: red"}});
  const std::string tmpl =
      "<button id='{id}' style='position:absolute; left:{left!p}; top:{top!p}; width:{width!p};"
      " height:{height!p};{if hidden} display:none;{/if} {style!h}'>\n"
      "{if icon}  <img src='{icon!h}'>\n{/if}"
      "  {value!h}\n</button>";
  const JFormatter jf;
  for (auto _ : state) benchmark::DoNotOptimize(jf.format(tmpl, vars));
}
BENCHMARK(BM_WidgetTemplate);

// Blocks left open nest to the end of the template: n of them over a
// one-character text must cost about n, not n squared (items = bytes of
// template).
void BM_OpenListBlocks(benchmark::State& state) {
  TemplateVars vars;
  vars.Set("s", "a");
  std::string tmpl;
  for (int i = 0; i < state.range(0); ++i) tmpl += "{list s}'";
  const JFormatter jf;
  for (auto _ : state) benchmark::DoNotOptimize(jf.format(tmpl, vars));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tmpl.size()));
}
BENCHMARK(BM_OpenListBlocks)->Arg(50)->Arg(400);

void BM_OpenIfBlocks(benchmark::State& state) {
  TemplateVars vars;
  std::string tmpl;
  for (int i = 0; i < state.range(0); ++i) tmpl += i % 2 ? "{if 1}x\n" : "{if 0}y\n";
  const JFormatter jf;
  for (auto _ : state) benchmark::DoNotOptimize(jf.format(tmpl, vars));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tmpl.size()));
}
BENCHMARK(BM_OpenIfBlocks)->Arg(1000)->Arg(16000);

// Nine open blocks over a seven-character text ask for 7^9 copies: the call
// ends at its work limit, and this is how long that takes.
void BM_MultiplyingTemplateStops(benchmark::State& state) {
  TemplateVars vars;
  vars.Set("s", "Button1");
  std::string tmpl;
  for (int i = 0; i < 9; ++i) tmpl += "{list s}'";
  const JFormatter jf;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(jf.format(tmpl, vars));
    } catch (const kestrel::TemplateError&) {
    }
  }
}
BENCHMARK(BM_MultiplyingTemplateStops)->Unit(benchmark::kMillisecond);

}  // namespace
