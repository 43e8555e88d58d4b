#pragma once

class QWidget;

// Hides a window by collapsing a picture of it, as the screen shows it, towards its centre
// over `durationMs`; the program's other windows are hidden with it. Returns when the
// animation is over; no events are handled meanwhile.
namespace HideAnimation {
void play(QWidget *window, int durationMs);
}
