/*
 * Builds a set of small sample projects in memory and writes them to disk as a folder tree with a
 * catalogue. One static table pairs each sample's check with a function that fills a Builder;
 * WriteSamples runs that function on a fresh Builder and saves the resulting tree, while
 * SampleCases hands out the checks alone. Control ids are the link between the three parts of a
 * row: the script's handler names, the Add calls and the check's selectors. The compiler sees them
 * as plain text, so a renamed control has to be changed in all three places.
 */
#include "SampleProjects.h"

#include <functional>
#include <stdexcept>

#include "base/SafeSave.h"
#include "base/TarnBuild.h"
#include "net/SamplesCatalogue.h"
#include "model/object/TarnObject.h"
#include "model/project/Persist.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

using Json = nlohmann::ordered_json;

// Makes one project: the page, its forms, their controls and code modules.
class Builder {
 public:
  // Starts the tree with a project root and one page below it, taking both classes from the
  // palette by level, not by type name. The sample's name becomes the page's id and title, and
  // WriteSamples uses the same name for the folder and the file.
  Builder(const Palette& palette, const std::string& name, const std::string& language, const std::string& description)
      : palette_(palette) {
    // The root's two version values come from TarnBuild, so raising either constant changes what
    // is saved for each sample.
    project = TarnObject::Create(palette.FirstOfLevel(TarnLoader::PAL_PROJECT));
    project->StoreValue("version", TarnBuild::PROJECT_VERSION);
    project->StoreValue("language_version", TarnBuild::LANGUAGE_VERSION);
    page = TarnObject::Create(palette.FirstOfLevel(TarnLoader::PAL_PAGE));
    page->StoreValue("id", name);
    page->StoreValue("title", name);
    page->StoreValue("manifestFile", "appcache");
    page->StoreValue("language", language);
    page->StoreValue("description", description);
    // The first form is named before it exists. Each build function therefore has to create a form
    // with the id Form1, as those in the table do.
    page->StoreValue("firstform", "Form1");
    project->append_child(page);
    language_ = language;
  }

  // Creates a form below the page and returns it, so that the caller can pass it to Add as the
  // parent. The given values are laid over a set of defaults, which spares most samples from
  // stating a size.
  TarnObjectPtr Form(const std::string& id, const std::string& script, Json values = Json::object()) {
    auto form = TarnObject::Create(palette_.FirstOfLevel(TarnLoader::PAL_FORM));
    Json all = {{"id", id}, {"language", language_}, {"width", 320}, {"height", 568}, {"script", script}};
    // update replaces a key that is already there and appends a new one, so the caller's values
    // win. A width in `values` would replace 320, while ContactForm's fullScreen and position
    // follow the five defaults, which makes seven values. ordered_json keeps this order for the
    // loop below.
    all.update(values);
    for (const auto& [k, v] : all.items()) form->StoreValue(k, v);
    page->append_child(form);
    return form;
  }

  // Adds a control of the named palette type below `parent`, storing the id first and then the
  // values in the order given. Unlike Form it supplies no defaults, so position and size must come
  // from the caller. The order of the Add calls is the order in which the children are appended.
  TarnObjectPtr Add(const TarnObjectPtr& parent, const std::string& type, const std::string& id, Json values) {
    auto cls = palette_.Find(type);
    // An unknown type ends the whole run with the type's name in the message, so a sample is not
    // saved with a control left out. The parent has not been touched at this point.
    if (!cls) throw std::runtime_error("no toolbox entry " + type);
    auto o = TarnObject::Create(cls);
    o->StoreValue("id", id);
    for (const auto& [k, v] : values.items()) o->StoreValue(k, v);
    parent->append_child(o);
    return o;
  }

  // Appends a code module to the page and not to a form, which puts it beside the forms. TwoForms
  // calls this before its first Form, so the module comes first among the page's children.
  void Code(const std::string& id, const std::string& script) {
    auto cls = palette_.Find("Code");
    if (!cls) throw std::runtime_error("no toolbox entry Code");
    auto code = TarnObject::Create(cls);
    code->StoreValue("id", id);
    code->StoreValue("language", language_);
    code->StoreValue("script", script);
    page->append_child(code);
  }

  // Public because WriteSamples saves `project` once the build function has run. `page` is the
  // node that Form and Code append to.
  TarnObjectPtr project, page;

 private:
  // A reference, so the palette must outlive the Builder. WriteSamples meets this by creating each
  // Builder inside its loop, with the palette passed in by its own caller.
  const Palette& palette_;
  // Stamped on each form and code module, which gives a sample one script language throughout.
  std::string language_;
};

using Build = std::function<void(Builder&)>;

// One row of the sample table. SampleCases copies `sample`, and WriteSamples uses the whole row.
// `language` must agree with the scripts written in `build`, since Builder stores it beside them
// without looking at their text.
struct Definition {
  SampleCase sample;
  std::string language;
  std::string description;
  // Runs on a Builder that already holds the project and its page, so it adds just forms, controls
  // and modules.
  Build build;
};

// The order of the rows is the order in which SampleCases reports the samples and WriteSamples
// saves them. The table is built on the first call and returned by reference afterwards.
const std::vector<Definition>& Definitions() {
  static const std::vector<Definition> defs = {
      {{"Basics",
        "HelloWorld",
        {Json::array({{"click", "#Button1"}, {"fill", "#TextBox1", "  Ada  "}, {"click", "#Button1"}}),
         Json::array({{"#Label1", "Hello, Ada!"}}), Json::array({"Please type your name first."})}},
       "BASIC",
       "Your first app in BASIC: type your name and press the button. Shows a button's click Sub, reading a "
       "text box, If, Trim, joining texts with & and MsgBox.",
       [](Builder& b) {
         // The check covers both branches. The first click finds an empty box and shows the one
         // expected message box; then "  Ada  " is filled in, Trim cuts it to "Ada" and the label
         // reads "Hello, Ada!".
         auto f = b.Form("Form1",
                         "' Runs when Button1 is clicked: the Sub's name is the control's id, an\n"
                         "' underscore and the event.\n"
                         "Sub Button1_onclick()\n"
                         "  Dim name\n"
                         "  ' Trim drops the blanks a user may type around the name.\n"
                         "  name = Trim(TextBox1.value)\n"
                         "  If name = \"\" Then\n"
                         "    MsgBox \"Please type your name first.\"\n"
                         "  Else\n"
                         "    Label1.textContent = \"Hello, \" & name & \"!\"\n"
                         "  End If\n"
                         "End Sub\n");
         b.Add(f, "HeaderBar_jqm14", "HeaderBar1", {{"title", "Hello World"}, {"left", 0}, {"top", 0}});
         // Positions are worked out by hand for the default form width of 320: left 10 plus width
         // 300 ends at 310, which leaves a margin of 10 on both sides.
         b.Add(f, "TextBox_jqm14", "TextBox1",
               {{"left", 10}, {"top", 60}, {"width", 300}, {"placeholder", "Your name"}});
         b.Add(f, "Button_jqm14", "Button1", {{"left", 10}, {"top", 120}, {"width", 300}, {"value", "Say Hello"}});
         b.Add(f, "Label_jqm14", "Label1",
               {{"left", 10}, {"top", 190}, {"width", 300}, {"value", "Type your name and press Say Hello."}});
       }},
      {{"Basics",
        "HelloJavaScript",
        {Json::array({{"fill", "#TextBox1", "Grace"}, {"click", "#Button1"}}),
         Json::array({{"#Label1", "Hello, Grace! Your name has 5 letters."}})}},
       "JavaScript",
       "The same first app in JavaScript: a function named after the button and its event answers the click "
       "and writes into a label.",
       [](Builder& b) {
         // The length is taken after trim, so blanks around the name are not counted: "Grace"
         // gives 5, as the check expects. An empty name leaves through the early return with a
         // hint in the label and no message box.
         auto f = b.Form("Form1",
                         "// Runs when Button1 is clicked: the function's name is the control's\n"
                         "// id, an underscore and the event.\n"
                         "function Button1_onclick() {\n"
                         "  var name = TextBox1.value.trim();\n"
                         "  if (name === '') {\n"
                         "    Label1.textContent = 'Please type your name first.';\n"
                         "    return;\n"
                         "  }\n"
                         "  Label1.textContent = 'Hello, ' + name + '! Your name has ' + name.length + ' letters.';\n"
                         "}\n");
         b.Add(f, "TextBox", "TextBox1", {{"left", 10}, {"top", 20}, {"width", 300}, {"placeholder", "Your name"}});
         b.Add(f, "Button", "Button1", {{"left", 10}, {"top", 70}, {"width", 300}, {"value", "Say Hello"}});
         b.Add(f, "Label", "Label1",
               {{"left", 10},
                {"top", 120},
                {"width", 300},
                {"height", 60},
                {"value", "Type your name and press Say Hello."}});
       }},
      {{"Basics",
        "TwoForms",
        {Json::array({{"click", "#Button1"}, {"click", "#Button2"}, {"click", "#Button1"}}),
         Json::array({{"#Label2", "You opened this form 2 times."},
                      {"js:document.getElementById('Form2').style.display", "block"},
                      {"js:document.getElementById('Form1').style.display", "none"}})}},
       "BASIC",
       "An app with two forms: ChangeForm moves between them, and a code module holds a counter and a "
       "function that both forms share.",
       [](Builder& b) {
         // `visits` is set to 0 when the module runs, not when a form is shown, so the count
         // survives moving between the forms. A BASIC function returns what is assigned to its own
         // name: VisitText(1) gives the "once" text and VisitText(2) gives "2 times".
         b.Code("Shared",
                "' A code module: its variables and functions belong to every form.\n"
                "Dim visits\n"
                "visits = 0\n"
                "\n"
                "Function VisitText(n)\n"
                "  If n = 1 Then\n"
                "    VisitText = \"You opened this form once.\"\n"
                "  Else\n"
                "    VisitText = \"You opened this form \" & n & \" times.\"\n"
                "  End If\n"
                "End Function\n");
         // The counter goes up before the text is made, so the first visit reads "once". Label2
         // sits on the other form and is filled before ChangeForm shows it. The check clicks
         // there, back and there again, which leaves visits at 2 and Form2 on show.
         auto f1 = b.Form("Form1",
                          "Sub Button1_onclick()\n"
                          "  visits = visits + 1\n"
                          "  Label2.textContent = VisitText(visits)\n"
                          "  ChangeForm(Form2)\n"
                          "End Sub\n");
         b.Add(f1, "Label", "Label1",
               {{"left", 10}, {"top", 20}, {"width", 300}, {"value", "This is the first form."}});
         b.Add(f1, "Button", "Button1",
               {{"left", 10}, {"top", 70}, {"width", 300}, {"value", "Go to the second form"}});
         // Going back does not touch the counter. The ids differ from those on Form1 because both
         // forms live in one document and the check finds controls by id alone. The last argument
         // adds a background colour to the default form values.
         auto f2 = b.Form("Form2",
                          "Sub Button2_onclick()\n"
                          "  ChangeForm(Form1)\n"
                          "End Sub\n",
                          {{"backgroundColor", "#eef6ff"}});
         b.Add(f2, "Label", "Label2", {{"left", 10}, {"top", 20}, {"width", 300}, {"value", ""}});
         b.Add(f2, "Button", "Button2",
               {{"left", 10}, {"top", 70}, {"width", 300}, {"value", "Back to the first form"}});
       }},
      {{"jQuery Mobile",
        "TipCalculator",
        {Json::array({{"fill", "#TextBox1", "40"}, {"click", "#Button1"}}),
         Json::array({{"#Label1", "Tip 6.00, total 46.00"}})}},
       "JavaScript",
       "A jQuery Mobile tip calculator: a number box, a slider for the tip in percent and a button that "
       "works out the tip and the total.",
       [](Builder& b) {
         // The check types 40 and leaves the slider at its start value of 15, so the tip is 40 *
         // 15 / 100 = 6 and the label reads "Tip 6.00, total 46.00". An empty box makes parseFloat
         // return NaN and, like a negative bill, leads to the hint; a bill of 0 is accepted.
         auto f = b.Form("Form1",
                         "function Button1_onclick() {\n"
                         "  var bill = parseFloat(TextBox1.value);\n"
                         "  if (isNaN(bill) || bill < 0) {\n"
                         "    Label1.textContent = 'Please enter the amount of the bill.';\n"
                         "    return;\n"
                         "  }\n"
                         "  var tip = bill * Number(Slider1.value) / 100;\n"
                         "  Label1.textContent = 'Tip ' + tip.toFixed(2) + ', total ' + (bill + tip).toFixed(2);\n"
                         "}\n");
         b.Add(f, "HeaderBar_jqm14", "HeaderBar1", {{"title", "Tip Calculator"}, {"left", 0}, {"top", 0}});
         b.Add(f, "TextBox_jqm14", "TextBox1",
               {{"left", 10}, {"top", 60}, {"width", 300}, {"inputType", "number"}, {"placeholder", "Bill amount"}});
         // The start value is part of the expected result: with 20 here the same check would get a
         // tip of 8.00 and a total of 48.00.
         b.Add(f, "Slider_jqm14", "Slider1",
               {{"left", 10}, {"top", 120}, {"width", 300}, {"min", 0}, {"max", 30}, {"step", 1}, {"value", 15}});
         b.Add(f, "Button_jqm14", "Button1", {{"left", 10}, {"top", 190}, {"width", 300}, {"value", "Calculate"}});
         b.Add(f, "Label_jqm14", "Label1",
               {{"left", 10}, {"top", 260}, {"width", 300}, {"value", "Choose the tip with the slider."}});
       }},
      {{"jQuery Mobile",
        "ToDoList",
        {Json::array({{"fill", "#TextBox1", "Buy milk"},
                      {"click", "#Button1"},
                      {"fill", "#TextBox1", "Call Sam"},
                      {"click", "#Button1"}}),
         Json::array({{"#List1", "Buy milk"},
                      {"#List1", "Call Sam"},
                      {"js:localStorage.getItem('todo.items')", "[\"Buy milk\",\"Call Sam\"]"}})}},
       "JavaScript",
       "A to-do list in a jQuery Mobile list view, kept in the browser's localStorage so that it is still "
       "there the next time the app opens.",
       [](Builder& b) {
         // A missing key makes getItem return null, which parses to null and falls back to an
         // empty list; text that is not JSON ends in the catch with the same result. showItems
         // rebuilds the list from scratch and then calls refresh, which lets jQuery Mobile style
         // the new rows. The check expects exactly two stored items from the opening bracket on,
         // so it needs a run that starts with empty storage.
         auto f = b.Form("Form1",
                         "var KEY = 'todo.items';\n"
                         "\n"
                         "function loadItems() {\n"
                         "  try {\n"
                         "    return JSON.parse(localStorage.getItem(KEY)) || [];\n"
                         "  } catch (e) {\n"
                         "    return [];\n"
                         "  }\n"
                         "}\n"
                         "\n"
                         "function showItems(items) {\n"
                         "  List1.innerHTML = '';\n"
                         "  items.forEach(function(text) {\n"
                         "    var li = document.createElement('li');\n"
                         "    li.textContent = text;\n"
                         "    List1.appendChild(li);\n"
                         "  });\n"
                         "  $(List1).listview('refresh');\n"
                         "}\n"
                         "\n"
                         "// Main runs once the app has started.\n"
                         "function Main() {\n"
                         "  showItems(loadItems());\n"
                         "}\n"
                         "\n"
                         "function Button1_onclick() {\n"
                         "  var text = TextBox1.value.trim();\n"
                         "  if (text === '') return;\n"
                         "  var items = loadItems();\n"
                         "  items.push(text);\n"
                         "  localStorage.setItem(KEY, JSON.stringify(items));\n"
                         "  TextBox1.value = '';\n"
                         "  showItems(items);\n"
                         "}\n"
                         "\n"
                         "function Button2_onclick() {\n"
                         "  localStorage.removeItem(KEY);\n"
                         "  showItems([]);\n"
                         "}\n");
         b.Add(f, "HeaderBar_jqm14", "HeaderBar1", {{"title", "To Do"}, {"left", 0}, {"top", 0}});
         b.Add(f, "TextBox_jqm14", "TextBox1",
               {{"left", 10}, {"top", 60}, {"width", 300}, {"placeholder", "Something to do"}});
         b.Add(f, "Button_jqm14", "Button1", {{"left", 10}, {"top", 120}, {"width", 145}, {"value", "Add"}});
         // The two buttons share a row: the first ends at 10 + 145 = 155, the second starts 10
         // further on and ends at 310, in line with the text box above.
         b.Add(f, "Button_jqm14", "Button2", {{"left", 165}, {"top", 120}, {"width", 145}, {"value", "Clear"}});
         // Left empty because Main fills the list from localStorage when the app starts.
         b.Add(f, "List_jqm14", "List1", {{"left", 10}, {"top", 190}, {"width", 300}, {"height", 300}, {"items", ""}});
       }},
      {{"Bootstrap",
        "ContactForm",
        {Json::array({{"fill", "#Input1", "Lin"},
                      {"fill", "#Input2", "lin.example"},
                      {"click", "#Button1"},
                      {"fill", "#Input2", "lin@example.org"},
                      {"fill", "#Textarea1", "See you soon."},
                      {"click", "#Button1"}}),
         Json::array({{"#Alert1", "Thank you, Lin. Your message of 13 characters is ready to send."}})}},
       "JavaScript",
       "A responsive Bootstrap 5 contact form: inputs that fill the width of any screen, a check of the "
       "e-mail address and an alert that answers.",
       [](Builder& b) {
         auto f = b.Form("Form1",
                         "function say(kind, text) {\n"
                         "  Alert1.className = Alert1.className.replace(/alert-\\w+/g, '') + ' alert-' + kind;\n"
                         "  Alert1.textContent = text;\n"
                         "  Alert1.style.display = 'block';\n"
                         "}\n"
                         "\n"
                         "function Button1_onclick() {\n"
                         "  var name = Input1.value.trim();\n"
                         "  var email = Input2.value.trim();\n"
                         "  var message = Textarea1.value.trim();\n"
                         "  if (name === '' || !/^[^@\\s]+@[^@\\s]+$/.test(email)) {\n"
                         "    say('warning', 'Please give your name and a valid e-mail address.');\n"
                         "    return;\n"
                         "  }\n"
                         "  say('success', 'Thank you, ' + name + '. Your message of ' + message.length +\n"
                         "      ' characters is ready to send.');\n"
                         "}\n",
                         {{"fullScreen", "true"}, {"position", "static"}});
         // Percent widths let the form follow the width of the screen.
         b.Add(f, "Input_bs5", "Input1", {{"left", "5%"}, {"top", 20}, {"width", "90%"}, {"placeholder", "Name"}});
         b.Add(f, "Input_bs5", "Input2",
               {{"left", "5%"}, {"top", 70}, {"width", "90%"}, {"inputType", "email"}, {"placeholder", "E-mail"}});
         b.Add(f, "Textarea_bs5", "Textarea1",
               {{"left", "5%"}, {"top", 120}, {"width", "90%"}, {"height", 120}, {"placeholder", "Message"}});
         b.Add(f, "Button_bs5", "Button1", {{"left", "5%"}, {"top", 260}, {"width", "90%"}, {"value", "Send"}});
         // Starts hidden through its style; say() turns the display on with the first answer.
         b.Add(f, "Alert_bs5", "Alert1",
               {{"left", "5%"}, {"top", 320}, {"width", "90%"}, {"text", ""}, {"style", "display:none;"}});
       }},
      {{"Bootstrap",
        "ScoreBoard",
        {Json::array({{"fill", "#Input1", "Ada"},
                      {"fill", "#Input2", "10"},
                      {"click", "#Button1"},
                      {"fill", "#Input1", "Bo"},
                      {"fill", "#Input2", "5"},
                      {"click", "#Button1"}}),
         Json::array({{"#Label1", "Ada 10, Bo 5"}, {"#Badge1", "Total 15"}})}},
       "BASIC",
       "A Bootstrap 5 score board in BASIC: arrays that grow with ReDim Preserve and a For Each loop that "
       "adds up the points.",
       [](Builder& b) {
         // `count` is both the number of players and the next free index: ReDim Preserve
         // players(0) makes room for the first entry and players(1) for the second. CInt turns the
         // points into numbers, so that + adds them. The total is summed afresh on each click,
         // which gives 10 + 5 = 15 in the check. A blank name leaves before anything is changed.
         auto f = b.Form("Form1",
                         "Dim players()\n"
                         "Dim points()\n"
                         "Dim count\n"
                         "count = 0\n"
                         "\n"
                         "Sub Button1_onclick()\n"
                         "  Dim name, total, p, i, text\n"
                         "  name = Trim(Input1.value)\n"
                         "  If name = \"\" Then Exit Sub\n"
                         "  ' ReDim Preserve makes the arrays one longer and keeps what they hold.\n"
                         "  ReDim Preserve players(count)\n"
                         "  ReDim Preserve points(count)\n"
                         "  players(count) = name\n"
                         "  points(count) = CInt(Input2.value)\n"
                         "  count = count + 1\n"
                         "  total = 0\n"
                         "  For Each p In points\n"
                         "    total = total + p\n"
                         "  Next\n"
                         "  text = \"\"\n"
                         "  For i = 0 To count - 1\n"
                         "    If i > 0 Then text = text & \", \"\n"
                         "    text = text & players(i) & \" \" & points(i)\n"
                         "  Next\n"
                         "  Label1.textContent = text\n"
                         "  Badge1.textContent = \"Total \" & total\n"
                         "  Input1.value = \"\"\n"
                         "End Sub\n");
         b.Add(f, "Input_bs5", "Input1", {{"left", 10}, {"top", 20}, {"width", 190}, {"placeholder", "Player"}});
         // Starting at 1 gives CInt a number to read when the user types just a name, so that
         // player gets one point.
         b.Add(f, "Input_bs5", "Input2",
               {{"left", 210}, {"top", 20}, {"width", 100}, {"inputType", "number"}, {"value", "1"}});
         b.Add(f, "Button_bs5", "Button1", {{"left", 10}, {"top", 70}, {"width", 300}, {"value", "Add score"}});
         b.Add(f, "Label", "Label1",
               {{"left", 10}, {"top", 130}, {"width", 300}, {"height", 60}, {"value", "No scores yet."}});
         // The start text uses the script's own wording, "Total " and a number, so the badge keeps
         // its form after the first score.
         b.Add(f, "Badge_bs5", "Badge1", {{"left", 10}, {"top", 200}, {"text", "Total 0"}});
       }},
      {{"HTML",
        "Sketchpad",
        {Json::array({{"drag", "#Canvas1", "20,20,200,150"}, {"drag", "#Canvas1", "50,200,250,40"}}),
         Json::array({{"#Label1", "Strokes: 2"}, {"js:String(inkedPixels() > 50)", "true"}})}},
       "JavaScript",
       "A sketchpad on an HTML canvas: draw with the mouse or a finger through pointer events, and clear "
       "the picture with a button.",
       [](Builder& b) {
         // point() turns window coordinates into canvas coordinates. The `drawing` flag makes
         // moves without a press draw nothing and a release without a press count nothing, so the
         // check's two drags give "Strokes: 2". inkedPixels steps through the RGBA bytes from
         // index 3 in fours, which reads each pixel's alpha; an untouched canvas is transparent
         // and counts 0.
         auto f =
             b.Form("Form1",
                    "var drawing = false;\n"
                    "var strokes = 0;\n"
                    "\n"
                    "function point(event) {\n"
                    "  var r = Canvas1.getBoundingClientRect();\n"
                    "  return {x: event.clientX - r.left, y: event.clientY - r.top};\n"
                    "}\n"
                    "\n"
                    "// How many pixels hold ink; a way for a program to look at the picture.\n"
                    "function inkedPixels() {\n"
                    "  var data = Canvas1.getContext('2d').getImageData(0, 0, Canvas1.width, Canvas1.height).data;\n"
                    "  var n = 0;\n"
                    "  for (var i = 3; i < data.length; i += 4) if (data[i] > 0) n++;\n"
                    "  return n;\n"
                    "}\n"
                    "\n"
                    "function Main() {\n"
                    "  var ctx = Canvas1.getContext('2d');\n"
                    "  ctx.lineWidth = 4;\n"
                    "  ctx.lineCap = 'round';\n"
                    "  ctx.strokeStyle = '#1d4ed8';\n"
                    "  Canvas1.addEventListener('pointerdown', function(e) {\n"
                    "    var p = point(e);\n"
                    "    drawing = true;\n"
                    "    ctx.beginPath();\n"
                    "    ctx.moveTo(p.x, p.y);\n"
                    "  });\n"
                    "  Canvas1.addEventListener('pointermove', function(e) {\n"
                    "    if (!drawing) return;\n"
                    "    var p = point(e);\n"
                    "    ctx.lineTo(p.x, p.y);\n"
                    "    ctx.stroke();\n"
                    "  });\n"
                    "  Canvas1.addEventListener('pointerup', function() {\n"
                    "    if (!drawing) return;\n"
                    "    drawing = false;\n"
                    "    strokes++;\n"
                    "    Label1.textContent = 'Strokes: ' + strokes;\n"
                    "  });\n"
                    "}\n"
                    "\n"
                    "function Button1_onclick() {\n"
                    "  Canvas1.getContext('2d').clearRect(0, 0, Canvas1.width, Canvas1.height);\n"
                    "  strokes = 0;\n"
                    "  Label1.textContent = 'Strokes: 0';\n"
                    "}\n");
         // touch-action:none stops the browser from taking a finger drag as scrolling, which would
         // cancel the pointer events in the middle of a stroke.
         b.Add(f, "Canvas", "Canvas1",
               {{"left", 10},
                {"top", 10},
                {"width", 300},
                {"height", 300},
                {"border", "1px solid #888"},
                {"style", "touch-action:none;"}});
         b.Add(f, "Label", "Label1", {{"left", 10}, {"top", 330}, {"width", 190}, {"value", "Strokes: 0"}});
         b.Add(f, "Button", "Button1", {{"left", 210}, {"top", 320}, {"width", 100}, {"value", "Clear"}});
       }},
  };
  return defs;
}

}  // namespace

// Copies the check part out of the table in its row order. The lambda runs once, on the first
// call; later calls return the same vector, so references into it stay valid while the program
// runs.
const std::vector<SampleCase>& SampleCases() {
  static const std::vector<SampleCase> cases = [] {
    std::vector<SampleCase> out;
    for (const auto& d : Definitions()) out.push_back(d.sample);
    return out;
  }();
  return cases;
}

// Each name is also a folder name and has to match the `category` text in Definitions exactly. A
// sample with a category not listed here would still be saved, but its folder would get no
// readme.txt.
const std::vector<std::pair<std::string, std::string>>& SampleCategories() {
  static const std::vector<std::pair<std::string, std::string>> categories = {
      {"Basics", "First steps: forms, controls, events and code in BASIC and JavaScript."},
      {"jQuery Mobile", "Apps built from jQuery Mobile controls, made for phones."},
      {"Bootstrap", "Apps built from Bootstrap 5 controls that fit any screen."},
      {"HTML", "Apps built from plain HTML controls, with no framework."},
  };
  return categories;
}

// Works in three steps: readme files, projects, catalogue. Nothing is deleted first, so the folder
// of a sample dropped from the table stays on disk. An exception from any step leaves what was
// written up to then.
void WriteSamples(const fs::path& samplesDir, const Palette& palette) {
  for (const auto& [folder, line] : SampleCategories()) {
    // The folder must exist before its readme is written. create_directories accepts one that is
    // already there, so the function can run again over an earlier result.
    fs::create_directories(samplesDir / folder);
    SafeSave((samplesDir / folder / "readme.txt").string(), line + "\n");
  }
  for (const auto& d : Definitions()) {
    // A new Builder for each sample keeps forms and controls of one project out of the next.
    Builder b(palette, d.sample.name, d.language, d.description);
    d.build(b);
    // The name appears twice in the path: HelloWorld ends up as
    // Basics/HelloWorld/HelloWorld.project.
    const fs::path dir = samplesDir / d.sample.category / d.sample.name;
    fs::create_directories(dir);
    Save(*b.project, (dir / (d.sample.name + ".project")).string());
  }
  // Has to come last, because the scan is given the folder that the loops above have just filled.
  samples::save(samples::scan(samplesDir.string()), samplesDir.string());
}

}  // namespace kestrel::test
