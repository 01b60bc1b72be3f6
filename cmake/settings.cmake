# The library reads no configuration when it runs, so what differs between installations is built in.
set(KEYVANE_TEST_PATTERN 0xA55AC33C CACHE STRING
  "What CCCBBB writes into block 3 and reads back: 32 bits in hex, sent low byte first")
set(KEYVANE_CARD_CODE 0x4B56444B CACHE STRING
  "The card code that DDDCCC looks for in block 2: 32 bits in hex, sent low byte first")

foreach(setting KEYVANE_TEST_PATTERN KEYVANE_CARD_CODE)
  string(LENGTH "${${setting}}" length)
  if(length GREATER 10 OR NOT "${${setting}}" MATCHES "^0x0*[1-9A-Fa-f][0-9A-Fa-f]*$")
    message(FATAL_ERROR "${setting} must be 0x and up to eight hex digits, not all zero")
  endif()
endforeach()

configure_file(cmake/settings.h.in generated/settings.h)
