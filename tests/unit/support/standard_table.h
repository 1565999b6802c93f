// The constant IStandard table (addRef, release, tryQueryInterface) of an object written
// for tests.
#pragma once

#include "ozmi/abi/abi_call.h"

template <ozmi::abi::slot::AddRef* AddRef, ozmi::abi::slot::Release* Release,
          ozmi::abi::slot::TryQueryInterface* Query>
inline const void* const kStandardTable[] = {reinterpret_cast<const void*>(AddRef),
                                             reinterpret_cast<const void*>(Release),
                                             reinterpret_cast<const void*>(Query)};
