// The place a program gives a top-level window before its first show, kept
// through that show.
//
// wxGTK holds back the first show of a window whose decoration size it does
// not know yet (the first of each kind in a process, and every one while the
// only frame is maximized) until the window manager has told the frame
// extents. Meanwhile the window exists unmapped at 0,0; its first
// configuration overwrites the position asked, and the window manager, which
// honours the program's position, maps it at the screen's corner. Centring
// on a parent is lost the same way.
#pragma once

namespace kestrel {

// Installs, once per process, the filter that moves such a window to the
// place asked for it as soon as it is really shown.
void KeepFirstShowPlaces();

}  // namespace kestrel
