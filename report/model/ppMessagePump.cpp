#include "report/model/ppMessagePump.h"

#include "platform/core/Threads.h"
#include "report/model/ppUserInterface.h"

bool TppMessagePump::Due() {
  const Cardinal now = GetTickCount();
  // Unsigned difference: right across the tick count's wrap as well.
  if (asked_ && now - last_ < cInterval) return false;
  asked_ = true;
  last_ = now;
  return true;
}

bool TppMessagePump::Pump() {
  if (!Due()) return false;
  ppUserInterface().ProcessMessages();
  return true;
}
