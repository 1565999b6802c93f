// The product's exported entry point: the runtime calls it to register the module.
#include "RozaZezuInit.h"
#include "turbo-modules/QuorClientTurboModule.h"

ROZA_ZEZU_INIT(com::tarsil::quor::client::QuorClientTurboModule, "QuorClientTurboModule")
