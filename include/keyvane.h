/*
 * Keyvane: issues and reads the key cards of door locks and cabinet locks, through a card encoder
 * on a serial port and a lock-management server on TCP.
 *
 * Every function is cdecl and synchronous, runs on the caller's thread, and reports failure only
 * through its result.
 */
#ifndef KEYVANE_H
#define KEYVANE_H

#include <stdint.h>

#ifdef _WIN32
#define KEYVANE_CALL __cdecl
#else
#define KEYVANE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results ---- */

enum { KEYVANE_OK = 0, KEYVANE_FAILED = -1 };

/* ---- Functions that use neither the encoder nor the server, and take no lock ---- */

/*
 * Sets the PC's clock to a time in UTC. `month` counts from 0 (January); `dayOfWeek` has no effect.
 * Returns 0, or -1 if the time is impossible or the process may not set the clock.
 */
int KEYVANE_CALL SetupSystemTime(uint16_t year, uint16_t month, uint16_t dayOfWeek, uint16_t day,
                                 uint16_t hour, uint16_t minute, uint16_t second,
                                 uint16_t milliseconds);

/*
 * Both return 0, and neither needs calling: loading the library sets it up. DestroyDriver must not
 * be called while another function runs.
 */
int KEYVANE_CALL BuildDriver(void);
int KEYVANE_CALL DestroyDriver(void);

/* Not supported: each ignores whatever it is passed and returns -1. */
int KEYVANE_CALL GetMifareCardPhyID(void);
int KEYVANE_CALL ReadCardEx(void);
int KEYVANE_CALL WriteCardEx(void);

#ifdef __cplusplus
}
#endif

#endif /* KEYVANE_H */
