/*
 * Registers the component's type with no fields or methods.
 */
#include "Script/Shopping.h"

#include "platform/core/Registry.h"

VT_REGISTER(Shopping) {}
