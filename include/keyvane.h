/*
 * Keyvane: issues and reads the key cards of door locks and cabinet locks, through a card encoder
 * on a serial port and a lock-management server on TCP.
 *
 * Every function is cdecl and synchronous, runs on the caller's thread, and reports failure only
 * through its result: 0 for success and -1 for failure, unless it says otherwise. Running out of
 * memory gives -1, and so does a null pointer where none is allowed.
 *
 * Arguments that recur:
 *   port        the encoder's serial port, such as "COM3" (on Linux "ttyUSB0" or a device's path).
 *               A call opens it for itself alone, at 9600 8N1, and closes it before returning.
 *   a1, a2      not used by the library; pass 0.
 *   accessCode  the 32-bit code without which a card ignores writes.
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

/* ---- Records ---- */

enum { KEYVANE_KIND_GUEST = 1 };

/* Units of validity. A card holds at most 3 years, 15 months, 63 days or 63 hours. */
enum { KEYVANE_YEARS = 0, KEYVANE_MONTHS = 1, KEYVANE_DAYS = 2, KEYVANE_HOURS = 3 };

/* When a card was issued. The server knows a card by this. */
typedef struct CardStamp {
  int32_t year;  /* in full; a card keeps it modulo 16, and is read as 4 years old to 11 ahead */
  int32_t month; /* 1 to 12 */
  int32_t day;
  int32_t hour;
  int32_t word7; /* used by issue-stamp format B only; not on the card */
  int32_t word8; /* 6 bits; the minute in issue-stamp format A */
} CardStamp;

typedef struct CardExpiry {
  int32_t year;
  int32_t month; /* 1 to 12 */
  int32_t day;
  int32_t hour;
  int32_t minute;
} CardExpiry;

/* The widths of the three fields of a room address, from its high bits to its low bits. */
typedef struct CardAddressBits {
  int32_t building;
  int32_t floor;
  int32_t room;
} CardAddressBits;

/*
 * The contents of a card: 30 words, 120 bytes. Every kind carries `systemCode` and `stamp`, and:
 *
 *   kind         also carries
 *   1, 22, 23    roomAddress, addressBits, validity, flag
 *   2            addressBits, validity, flag; its address is always 0xFFF
 *   6            validity, flag
 *   16           roomAddress, bit 2 of word21; addressBits (4 bits each), written but not read
 *   17           word21 (3 bits), word22 (5 bits), word23 (6 bits), all written but not read
 *   18           flag
 *   21           nothing more
 *   24           addressBits.building (8 bits), written but not read
 *   88           addressBits and word21, as four plain bytes
 *
 * An address field of all ones is a wildcard, and reading tells kinds 1, 22, 23 and 2 apart by that
 * alone: no wildcard, any room, any floor and room, or all three. For kind 16, reading sets bit 1
 * of word21 for any room, and bit 0 for any floor and room.
 *
 * Apart from the validity, a value too wide for the card loses its high bits.
 */
typedef struct CardRecord {
  int32_t systemCode;  /* 16 bits that name the installation */
  int32_t kind;        /* see above; 0 for a blank or unrecognised card */
  int32_t roomAddress; /* 12 bits */
  CardStamp stamp;
  int32_t substitute;   /* from the server at check-in; not on the card */
  int32_t validityUnit; /* KEYVANE_YEARS to KEYVANE_HOURS */
  int32_t validityCount;
  int32_t flag;      /* one bit on the card: 0, or anything else */
  CardExpiry expiry; /* in local time, worked out at check-in; not on the card */
  /* The remaining twelve words are what a check-in stores on the server as ext0 to ext11. */
  CardAddressBits addressBits;
  int32_t word21;
  int32_t word22;
  int32_t word23;
  int32_t spare[6]; /* words 24 to 29; not on the card */
} CardRecord;

enum { KEYVANE_DOOR_LOG_ENTRIES = 420 };

/* One opening of a door: 7 words, 28 bytes. The values are as logged, not checked for range. */
typedef struct DoorOpenRecord {
  int32_t cardStamp; /* the card's issue stamp, in format A */
  int32_t year;      /* in full, or 0 unless it lies from 4 years back to 11 ahead */
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t reserved; /* always -1 */
} DoorOpenRecord;

/*
 * ---- The encoder ----
 *
 * One process-wide lock admits these calls one at a time, from any thread. Unless stated otherwise,
 * a call fails when one of its messages has gone unanswered for 3 seconds. The result does not tell
 * a missing card from a missing encoder or a port in use.
 */

/*
 * Reads the card into `out`. A blank or unrecognised card is a success, with `out` all zeros. Fails
 * also for a card whose wildcards fit no kind.
 */
int KEYVANE_CALL ReadCard(const char* port, int a1, uint32_t a2, CardRecord* out);

/* Whether ReadCard would succeed, waiting only 200 ms for each reply. Writes nothing. */
int KEYVANE_CALL CheckCardWritable(const char* port, int a1, uint32_t a2);

/*
 * Reads the card, writes zeros over it, and returns 0 only if it then reads back as zeros. After -1
 * the card may be untouched, partly cleared or cleared. The WithUI twin is the same, and shows
 * nothing.
 */
int KEYVANE_CALL ClearCard(const char* port, int a1, uint32_t accessCode);
int KEYVANE_CALL ClearCardWithUI(const char* port, int a1, uint32_t accessCode);

/*
 * Writes `record`, which it only reads, and returns 0 only if the card then reads back the same.
 * Fails without opening the port for a system code of 0, an unknown kind, or a validity that the
 * card cannot hold. After any other -1 the card may hold the old contents, the new, or a mixture.
 * The WithUI twin is the same, and shows nothing.
 */
int KEYVANE_CALL WriteCard(const char* port, int a1, uint32_t accessCode, CardRecord* record);
int KEYVANE_CALL WriteCardWithUI(const char* port, int a1, uint32_t accessCode, CardRecord* record);

/*
 * The access-code routines. Each stops at the first step that fails, and undoes nothing.
 *
 * CCCBBB confirms that block 7, read with `accessCode`, holds that code; rewrites blocks 1 to 3 as
 * a blank card; and proves block 3 writable with a test pattern. `mode` must be 1.
 *
 * DDDCCC zeroes block 0 under `accessCode` and reads blocks 1 to 7 with the zero code. It then
 * confirms that block 2 shows the built-in card code when read with it, and zeros with the zero
 * code.
 *
 * TTTQQQ proves that block 3 can be rewritten under `accessCode`: it inverts the block and puts it
 * back. After -1 the block may be left inverted.
 */
int KEYVANE_CALL CCCBBB(const char* port, uint32_t accessCode, int mode);
int KEYVANE_CALL DDDCCC(const char* port, uint32_t accessCode);
int KEYVANE_CALL TTTQQQ(const char* port, int a1, uint32_t accessCode);

enum { KEYVANE_PORT_NAME_SIZE = 260 };

/*
 * Returns the index of the first of `count` ports on which an encoder answers, or -1. A port that
 * opens but stays silent costs a second.
 */
int KEYVANE_CALL FindPort(const char names[][KEYVANE_PORT_NAME_SIZE], int count);

/*
 * Sounds the beeper, in whole steps of 100 ms up to 25500 ms. No answer is awaited: 0 means that
 * the message was sent.
 */
int KEYVANE_CALL FireBeep(const char* port, int a1, int milliseconds);

/*
 * Fills `out` with the first `max` (0 to 420) entries of the door-open log, used or not. The whole
 * log is always fetched, which takes 3.5 seconds; after 10 the call fails and leaves `out` alone.
 */
int KEYVANE_CALL ReadDoorOpenRecord(const char* port, int a1, DoorOpenRecord* out, unsigned max);

/* Tells the encoder to clear the log. No answer is awaited: 0 means that the request was sent. */
int KEYVANE_CALL ClearDoorOpenRecord(const char* port);

/* Returns the version, 0 to 65535, or -1. It comes with the log, and takes as long to fetch. */
int KEYVANE_CALL GetFirmwareVersion(const char* port);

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
