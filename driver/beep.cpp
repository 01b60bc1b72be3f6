#include "driver/beep.h"

#include "driver/exchange.h"
#include "driver/messages.h"

namespace keyvane {

bool SendBeep(const SerialPort& port, SPCarderFrame& request, SPCarderFrame& reply,
              int milliseconds) {
  const ExchangeScope scope(ExchangeState::kSendOnce, request);
  request.Append({Beep(milliseconds / 100)});
  return ExchangeStep(port, request, reply);
}

}  // namespace keyvane
