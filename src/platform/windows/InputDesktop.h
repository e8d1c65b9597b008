#pragma once

namespace orvanthelix::windows {

// Whether keys and clicks go to the ordinary desktop, where a recording may
// note them and a game may be recorded. X11 has no secure desktop of its own
// (a logon screen or an elevation prompt is a program of the session like
// any other, and recordings never note plain typing), so it is exactly while
// the desktop backend is available.
bool isDefaultInputDesktop();

} // namespace orvanthelix::windows
