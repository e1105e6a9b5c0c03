/*
 * Hands each caller of Settings() a reference to one function-static object.
 */
#include "audit/run_settings.h"

namespace tovan {

RunSettings& Settings() {
  static RunSettings settings;
  return settings;
}

}  // namespace tovan
