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
  vars.SetAll(Json{{"id", "Button1"}, {"value", "Press <me>"}, {"left", 10}, {"top", 20}, {"width", "100%"},
                   {"height", 40}, {"hidden", false}, {"icon", ""}, {"style", "color: red"}});
  const std::string tmpl =
      "<button id='{id}' style='position:absolute; left:{left!p}; top:{top!p}; width:{width!p};"
      " height:{height!p};{if hidden} display:none;{/if} {style!h}'>\n"
      "{if icon}  <img src='{icon!h}'>\n{/if}"
      "  {value!h}\n</button>";
  const JFormatter jf;
  for (auto _ : state) benchmark::DoNotOptimize(jf.format(tmpl, vars));
}
BENCHMARK(BM_WidgetTemplate);

}  // namespace
