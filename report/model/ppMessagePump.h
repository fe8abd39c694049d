#pragma once
// The rate at which a long job lets pending input run.
//
// Generation asks after every object it places, a text search after every
// text it reads. A job's pump lets input run through the thread's
// user interface (ppUserInterface().ProcessMessages(), where window messages
// run inside a job) at most once every cInterval milliseconds, which keeps a
// cancel as quick to take effect without a trip through the event loop per
// step.
#include "platform/core/Types.h"

class TppMessagePump {
 public:
  // The least time between two turns of input, in milliseconds.
  static constexpr Cardinal cInterval = 10;

  // True when input has not run yet, or last ran cInterval ms ago or more:
  // now counts as its last turn, and the caller lets input run. For a caller
  // that runs input its own way (a report guards itself around it).
  bool Due();
  // Lets pending input run through the user interface when it is due; true
  // when it ran.
  bool Pump();

 private:
  bool asked_ = false;
  Cardinal last_ = 0;
};
