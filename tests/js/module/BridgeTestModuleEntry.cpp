// The test library's entry unit.
#include "BridgeTestModule.h"
#include "RozaZezuInit.h"

ROZA_ZEZU_INIT(bridge_test::BridgeTestModule, "BridgeTestModule")
