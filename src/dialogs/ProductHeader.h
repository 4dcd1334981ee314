// Pieces the update dialog, the about box and the assistant share: the
// product header and the link policy of their HTML views.
#pragma once
#include <functional>
#include <string>

class wxWindow;
class wxSizer;
class wxHtmlWindow;

namespace kestrel {

// The logo beside the product name (18 pt bold) over the tag line, as one row.
void AddProductHeader(wxWindow* parent, wxSizer* sizer);

using BrowserOpener = std::function<void(const std::string& address)>;

// The system browser.
BrowserOpener SystemBrowser();

// Links of the view never navigate it: an anchor scrolls, an https address
// (http to 127.0.0.1) goes to `open`, anything else is ignored.
void RouteLinks(wxHtmlWindow* view, const BrowserOpener* open);

}  // namespace kestrel
