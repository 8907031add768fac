#pragma once
// Remote names in Lanorama's rows, messages and exports: the suite's rule from common/text, so
// that the copiers' logs show a name as Lanorama does.

#include "common/text/Text.h"

namespace lan::lanorama {

using lan::MarkupText;
using lan::OneLineText;

}  // namespace lan::lanorama
