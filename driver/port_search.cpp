#include "driver/port_search.h"

#include "driver/exchange.h"
#include "driver/messages.h"

namespace keyvane {

int SearchPorts(const char names[][KEYVANE_PORT_NAME_SIZE], int count) {
  constexpr uint32_t kProbeTimeoutMs = 1000;
  if (!names) return KEYVANE_FAILED;
  const ScopedReplyTimeout timeout(kProbeTimeoutMs);
  for (int index = 0; index < count; ++index) {
    EncoderLink link(names[index]);
    if (link.port.Open() && link.Run({kOpening})) return index;
  }
  return KEYVANE_FAILED;
}

}  // namespace keyvane
