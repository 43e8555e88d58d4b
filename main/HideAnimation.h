#pragma once

class QWidget;

// Hides a window by collapsing a picture of it towards its centre over `durationMs`.
// Returns when the animation is over; no events are handled meanwhile.
namespace HideAnimation {
void play(QWidget *window, int durationMs);
}
