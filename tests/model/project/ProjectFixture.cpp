/*
 * Builds the class palette and the sample object tree that project file tests work on, and offers
 * small helpers to search a tree and read file times. The palette comes first, because objects are
 * created by looking up their type in it. Objects are made one at a time through the loader and
 * then linked with append_child. No state is kept between calls, so each test gets its own palette
 * and tree.
 */
#include "ProjectFixture.h"

namespace kestrel::test {

namespace {
// Takes attrs by value, so it can stamp the class name into "_type" and then move the record into
// the new class. The base is looked up in the same palette, so it has to be registered before the
// class that derives from it.
void Add(Palette& p, const std::string& name, const std::string& base, Json attrs) {
  attrs["_type"] = name;
  p.Add(PaletteClass::Make(name, {p.Find(base)}, std::move(attrs)));
}
}  // namespace

Palette MakeTestPalette() {
  Palette p = Palette::WithBuiltins();
  Add(p, "Project", "TarnProject", {{"_palette", 1}, {"filename", ""}, {"version", 10}, {"language_version", 8}});
  // A key with a leading underscore describes the attribute of the same name: "_manifest" gives
  // "manifest" its type and external file name. For a page with id Shop, "{id}.manifest" stands
  // for Shop.manifest.
  Add(p, "Page", "TarnPage",
      {{"_palette", 2},
       {"theme", ""},
       {"backgroundimage", ""},
       {"_backgroundimage", {{"type", "image"}}},
       {"splashscreen", ""},
       {"PWA_Manifest", ""},
       {"disablePWA", ""},
       {"electronMain", ""},
       {"electronPackage", "{\"name\": \"{id}\"}"},
       {"configxml", ""},
       {"manifest", ""},
       {"_manifest", {{"type", "str"}, {"external", {"{id}.manifest"}}}},
       {"settings", Json::object()},
       {"_settings", {{"type", "json"}, {"external", {"{id}.settings.json"}}}},
       {"nothere", ""},
       {"_nothere", {{"type", "str"}, {"external", {"keep", " "}}}}});
  Add(p, "Form", "TarnForm",
      {{"_palette", 3},
       {"width", 320},
       {"height", 480},
       {"designWidth", 0},
       {"designHeight", 0},
       {"fullScreen", ""},
       {"scrolling", false},
       {"scrollheight", 0},
       {"scrollwidth", 0},
       {"_scrollheight", {{"type", "int"}}},
       {"_scrollwidth", {{"type", "int"}}}});
  Add(p, "Code", "TarnCode",
      {{"_palette", 6},
       {"language", "BASIC"},
       {"src", ""},
       {"notes", ""},
       {"_notes", {{"type", "str"}, {"external", {"notes", "{id}.txt"}}}},
       {"_external", "{id}.code"}});
  Add(p, "Label", "TarnWidget",
      {{"_palette", 4}, {"text", ""}, {"hidden", ""}, {"picture", ""}, {"_picture", {{"type", "file"}}}});
  // RadioButton_jqm14 belongs to this group, with palette 4 and theme "b", not with the other
  // _jqm14 names below, which get palette 9 and an empty theme.
  for (const char* name : {"Container", "Generic", "Grid", "RadioButton_jqm14"})
    Add(p, name, "TarnWidget", {{"_palette", 4}, {"height", ""}, {"width", ""}, {"fontSize", ""}, {"theme", "b"}});
  for (const char* name :
       {"Button", "Text", "Textarea", "TitleBar", "Button_jqm", "TextBox_jqm", "Textarea_jqm", "FlipToggle_jqm",
        "Slider_jqm", "Select_jqm", "RadioButton_jqm", "Checkbox_jqm", "Panel_jqm"})
    Add(p, name, "TarnWidget", {{"_palette", 8}, {"theme", "c"}, {"height", "40px"}});
  for (const char* name : {"Button_jqm14", "TextBox_jqm14", "Textarea_jqm14", "HeaderBar_jqm14", "FlipToggle_jqm14",
                           "Slider_jqm14", "Select_jqm14", "Checkbox_jqm14"})
    Add(p, name, "TarnWidget", {{"_palette", 9}, {"theme", ""}, {"height", ""}});
  return p;
}

TarnObjectPtr Make(const Palette& palette, const std::string& type, Json values) {
  // Overwrites any "!type" the caller put in the record, so the type argument wins.
  values["!type"] = type;
  auto o = TarnLoader::loadobject(values, palette, nullptr);
  // A null result becomes an exception, so callers can use the returned object without checking
  // it.
  if (!o) throw std::runtime_error("no class " + type);
  return o;
}

TarnObjectPtr MakeSmallProject(const Palette& palette) {
  auto project = Make(palette, "Project", {{"id", "Project"}});
  auto page = Make(palette, "Page", {{"id", "Shop"}, {"manifest", "lib/a.js\nlib/b.js"}});
  auto form = Make(palette, "Form", {{"id", "Form1"}});
  // The text is UTF-8: \xc3\xa9 is one character in two bytes, so the string is four characters
  // but five bytes long. Zcustom is not among the attributes registered for Label above.
  form->append_child(Make(palette, "Label", {{"id", "Label1"}, {"text", "caf\xc3\xa9"}, {"Zcustom", 1.5}}));
  auto code = Make(palette, "Code", {{"id", "Code1"}, {"script", "Sub Main()\nEnd Sub\n"}, {"notes", "todo"}});
  project->append_child(page);
  page->append_child(form);
  page->append_child(code);
  return project;
}

TarnObjectPtr FindById(const TarnObjectPtr& root, const std::string& id) {
  // With duplicate ids, the first match in walk order is returned.
  for (const auto& o : TarnLoader::walk_project(root))
    if (o->GetText("id") == id) return o;
  return nullptr;
}

// Throws filesystem_error if the file does not exist, as no error_code is passed.
std::filesystem::file_time_type MTime(const std::filesystem::path& p) { return std::filesystem::last_write_time(p); }

}  // namespace kestrel::test
