/*
 * Fires once and pushes its target, if it has one, as pressed.
 */
#include "controls/DelayPush.h"

#include "controls/cButtonBlack.h"

void DelayPush::Event_Action() {
  if (Target) Target->Push(true);
}
