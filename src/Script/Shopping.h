#pragma once
// A component with no fields and no behaviour.
#include "platform/core/Component.h"

class Shopping : public vt::Component {
  VT_COMPONENT(Shopping)
};
