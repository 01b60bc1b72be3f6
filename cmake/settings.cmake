# The library reads no configuration when it runs, so what differs between installations is built in.
set(demo_account demo-account)
set(KEYVANE_SERVICE_ACCOUNT ${demo_account} CACHE STRING
  "The name, and also the password, with which GuestCheckIn and its kin connect to the server")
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

if(KEYVANE_SERVICE_ACCOUNT STREQUAL "")
  message(FATAL_ERROR "KEYVANE_SERVICE_ACCOUNT must not be empty")
endif()

# scripts/package looks at this.
set(KEYVANE_ACCOUNT_IS_DEMO OFF CACHE INTERNAL "")
if(KEYVANE_SERVICE_ACCOUNT STREQUAL demo_account)
  set(KEYVANE_ACCOUNT_IS_DEMO ON CACHE INTERNAL "")
endif()

# The account reaches the compiler in a file and as escapes: it appears on no command line that a
# failed build would print, and none of its characters can end the string.
string(HEX "${KEYVANE_SERVICE_ACCOUNT}" account_hex)
string(REGEX REPLACE "(..)" "\\\\x\\1" account_escapes "${account_hex}")

configure_file(cmake/settings.h.in generated/settings.h)
