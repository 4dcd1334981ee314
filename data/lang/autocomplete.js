# Completion data (YAML). "associations": names used in code and the type
# each stands for. "superclasses": types whose members a type also offers
# (one level). Members of every type are in autocomplete.csv; a widget type
# needs at least one row there for its superclasses to count.
associations:
  window: Window
  document: Document
  navigator: Navigator
  location: Location
  history: History
  localStorage: Storage
  sessionStorage: Storage
  serverStorage: Storage
  Math: Math
  JSON: JSON
  console: Console
  event: Event
  screen: Screen
superclasses:
  Element: [Node]
  HTMLElement: [Element]
  Form: [Element]
  Button_jqm14: [Element]
  TextBox_jqm14: [Element]
  Textarea_jqm14: [Element]
  HeaderBar_jqm14: [Element]
  Container: [Element]
  Grid: [Element]
