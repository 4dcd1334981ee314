// Turns the toolbox definition files into the palette (type name -> class)
// and the meta map (the content of "Toolbox.json": "categories", "libraries").
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "model/host/Host.h"
#include "model/object/PaletteClass.h"

namespace kestrel::TarnLoader {

struct ToolboxLocations {
  std::string installDir;    // INSTALL_DIR
  std::string userToolbox;   // the setting `userToolbox`; empty: "Kestrel Toolbox" in documentsDir
  std::string documentsDir;  // DOCUMENTS_DIR
};

struct LoadedPalette {
  Palette palette;             // the built-ins, then the entries in reading order
  Json meta = Json::object();  // empty map without a "Toolbox.json"
};

// Reads every "*.json" below installDir/folder, then below the user toolbox
// folder when it exists; each folder's files in sorted order before its
// subfolders (sorted). A later entry of the same "_type" replaces an earlier
// one, a later "Toolbox.json" the meta map. An unreadable or malformed file
// costs one message box through `host` and is skipped; so is an entry that
// cannot become a class (no "_type", the name of a built-in class, no
// "_base", an unknown base, bases in a circle or without a consistent C3
// order; an entry on such a base fails with it). Content that is not a map
// is a format error; null and empty content are skipped silently.
LoadedPalette loadpalette(const std::string& folder, const ToolboxLocations& where, IHost* host);

// What a toolbox text is shown as: `fn` gets the text and where it stands
// (dotted field names, "_position.keys"), and answers its replacement.
using TextFn = std::function<std::string(const std::string& text, const std::string& where)>;

// The rule of which texts of a toolbox entry are shown translated, applied
// through `fn` (loadpalette passes Translate; the build's extraction of the
// translatable texts passes a collector): "_shorthelp", "_longhelp", "desc"
// and "keys" at any depth unless their shadow says "i18n": false, any other
// field whose shadow says "i18n": true. Non-empty texts and list items only.
void TranslateMap(Json& entry, const TextFn& fn);
// The same for "Toolbox.json": the tooltips of its categories and libraries.
void TranslateMeta(Json& meta, const TextFn& fn);

// The files loadpalette reads, in reading order.
std::vector<std::string> ToolboxFiles(const std::string& folder, const ToolboxLocations& where);

}  // namespace kestrel::TarnLoader
