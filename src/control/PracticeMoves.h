#pragma once

#include "control/PracticeAction.h"

class TempoModel;

// The practice actions that act on the model alone: moving by two seconds, five percent slower or
// faster, the next or previous section, and loop markers where the song is heard. The window
// carries out the others (play/pause, back to loop start, loop on/off) as its menu commands do.
namespace PracticeMoves {

// The song time heard now while playing, else the stored playhead.
double position(TempoModel& model);

// Moves the playback to `seconds` (within the song), playing on when it was playing.
void moveTo(TempoModel& model, double seconds);

// Sets the practice speed to `rate` × the original tempo, within the tempo controls' limits.
void setSpeed(TempoModel& model, double rate);

// Carries out `action` when it is one of those above; false for the window's own.
bool apply(PracticeAction action, TempoModel& model);

} // namespace PracticeMoves
