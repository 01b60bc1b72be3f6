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
 *   host        the server's numeric IPv4 address, such as "192.0.2.10". Names are not looked up.
 *   roomInfo    six words: [0] building, [1] floor and [2] room, by the server's numbers;
 *               [3] a flag; [4] the unit of the stay, KEYVANE_YEARS to KEYVANE_HOURS;
 *               [5] how many of them.
 *   lockInfo    the same for a cabinet, with region, subregion and lock in [0] to [2].
 *
 * An issue stamp is a CardStamp in 32 bits, in the format that the server's configuration selects:
 *   A  year modulo 16 in bits 28-25, month 24-21, day 20-16, hour 15-11, word8 5-0
 *   B  year - 2000 in bits 31-25, month 24-21, day 20-16, hour 15-11, word7 10-5, word8 4-0
 * Door-lock driver 0 uses A. Door-lock drivers 1 and 2, and cabinet-lock driver 0, use B. With any
 * other driver, an operation that needs a stamp gives -1.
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

enum {
  KEYVANE_OK = 0,
  KEYVANE_FAILED = -1,
  /* Only the lockClient functions return these. */
  KEYVANE_CONNECT_FAILED = -101,    /* no TCP connection, or `host` is no numeric IPv4 address */
  KEYVANE_SEND_FAILED = -104,       /* the connection is closed or broken */
  KEYVANE_NO_REPLY = -105,          /* no usable reply; takes 3 to about 6.2 seconds */
  KEYVANE_REFUSED = -106,           /* the server refused, or has no such lock or record */
  KEYVANE_CARD_WRITE_FAILED = -107, /* the write callback failed */
  KEYVANE_CARD_READ_FAILED = -108,  /* the read callback failed */
  KEYVANE_CARD_CLEAR_FAILED = -109, /* the clear callback failed */
  KEYVANE_NOT_A_GUEST_CARD = -110   /* a check-out by card found a kind other than 1 */
};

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
 * An address field of all ones is a wildcard, and so is a field of width 0. Reading tells kinds 1,
 * 22, 23 and 2 apart by that alone: no wildcard, any room, any floor and room, or all three. For
 * kind 16, reading sets bit 1 of word21 for any room, and bit 0 for any floor and room.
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

/*
 * One opening of a door: 7 words, 28 bytes. The values are as logged, not checked for range, except
 * that the year is moved forward by a multiple of 16 until it lies from 4 years back to 11 ahead:
 * in 2027, an opening of 2020 comes back as 2036. The year is 0 only if the logged one is more than
 * 11 years ahead, so 0 marks neither an old entry nor an unused one.
 */
typedef struct DoorOpenRecord {
  int32_t cardStamp; /* the card's issue stamp, in format A */
  int32_t year;      /* in full; see above */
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
 * the card may be untouched, partly cleared or cleared. It fails on a card that ReadCard rejects,
 * which WriteCard can still overwrite. The WithUI twin is the same, and shows nothing.
 */
int KEYVANE_CALL ClearCard(const char* port, int a1, uint32_t accessCode);
int KEYVANE_CALL ClearCardWithUI(const char* port, int a1, uint32_t accessCode);

/*
 * Writes `record`, which it only reads, and returns 0 only if the card's 12 bytes then read back
 * the same. Fails without opening the port for a system code of 0, an unknown kind, or a validity
 * that the card cannot hold. After any other -1 the card may hold the old contents, the new, or a
 * mixture. The WithUI twin is the same, and shows nothing.
 *
 * The caller must give an address and widths that fit the kind, also where this is a client's
 * callback. Nothing warns of a misfit: a record of kind 1 with addressBits left at zero is written
 * with the result 0, and reads back as kind 2, the key to every room.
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

/*
 * ---- Guests, in one call each ----
 *
 * Each connects to the server with the service account that is built into the library, does one
 * thing for a door lock, and disconnects. It holds the encoder's lock throughout. Connecting has no
 * time-out but the operating system's. Nothing is retried, and a failure undoes nothing.
 */

/*
 * Records the stay, writes the guest's card and marks the room occupied. The flag goes onto the
 * card, and into the record as `isReportlost`. A stay in years, months or days ends at the server's
 * check-out hour. After -1 the card may still have been written, so do not hand it over.
 *
 * Fails without opening the port if the server's numbers and widths would make a record of kind 1
 * read back as kind 2, 22 or 23. The server is then left with a record of status 0.
 */
int KEYVANE_CALL GuestCheckIn(const char* port, int a1, const char* host, int tcpPort,
                              const char* guestName, const int roomInfo[6]);

/*
 * With a null `roomInfo`, by card: finds the record of the card on the encoder, clears the card and
 * closes the record. Otherwise by room, which reads only words 0 to 3 and touches no card: with the
 * flag 0 it closes the room's first open record, and with any other has the server close the
 * room's records. The room becomes vacant, unless one record was closed and room-mates stay on.
 */
int KEYVANE_CALL GuestCheckOut(const char* port, int a1, const char* host, int tcpPort,
                               const int* roomInfo);

/* Gives the card's kind, issue stamp and flag in out[0] to out[2]. `out` may be null. */
int KEYVANE_CALL ReadUserCard(const char* port, int a1, const char* host, int tcpPort,
                              uint32_t out[3]);

enum { KEYVANE_DUMP_ROOMS = 3 };

/*
 * With KEYVANE_DUMP_ROOMS, creates or overwrites a text file: the line "order\tname\taddress", and
 * for each door lock its index, name and packed address, each line ending in CR LF. The file is not
 * opened until everything has been fetched, nor if the addresses need more than 32 bits; a failed
 * write leaves it incomplete. Any other `kind` only connects, and returns 0.
 *
 * It asks for pages until one is empty, so it does not end against a server that ignores `offset`.
 */
int KEYVANE_CALL DumpServerDataToFile(const char* host, int tcpPort, const char* path, int kind);

/*
 * ---- A client that the host drives itself ----
 *
 * For cabinets, another account, other card hardware, or results that say what went wrong. Call
 * lockClientInit, lockClientConnect, any number of operations, and lockClientFree. These take no
 * lock, so use each client from one thread at a time. Every operation can give -104, -105 or -106,
 * and gives -1 before any lockClientConnect.
 */

typedef struct LockClient LockClient;

/*
 * A client reaches the card through these; ClearCard, ReadCard and WriteCard fit. They get the
 * operation's `port` and `a1` unchanged and the server's access code, and return 0 for success.
 * They must not throw.
 */
typedef int(KEYVANE_CALL* ClearCardCallback)(const char* port, int a1, uint32_t accessCode);
typedef int(KEYVANE_CALL* ReadCardCallback)(const char* port, int a1, uint32_t accessCode,
                                            CardRecord* out);
typedef int(KEYVANE_CALL* WriteCardCallback)(const char* port, int a1, uint32_t accessCode,
                                             CardRecord* record);

/* Returns null if memory has run out. A null callback counts as one that always fails. */
LockClient* KEYVANE_CALL lockClientInit(ClearCardCallback clear, ReadCardCallback read,
                                        WriteCardCallback write);

/*
 * Disconnects and frees the client. Null is allowed. Only on a thread that has not used the library
 * before does this need memory; if there is none, it does nothing.
 */
void KEYVANE_CALL lockClientFree(LockClient* client);

/*
 * Drops any earlier connection and session, connects to the TCP port `port`, and opens a session.
 * Can give -101, -104, -105, and -106 if the server refuses the account.
 */
int KEYVANE_CALL lockClientConnect(LockClient* client, const char* host, int port, const char* name,
                                   const char* password);

/* As ReadUserCard. Can also give -108. */
int KEYVANE_CALL lockClientDoReadCard4Doorlock(LockClient* client, const char* port, int a1,
                                               uint32_t out[3]);
int KEYVANE_CALL lockClientDoReadCard4Cabinetlock(LockClient* client, const char* port, int a1,
                                                  uint32_t out[3]);

/*
 * As GuestCheckIn; the record names the service account as its creator, whoever has connected. Can
 * also give -107. A cabinet's CardRecord has no roomAddress and no validity, and holds the region,
 * subregion and lock numbers in addressBits.
 *
 * Unlike GuestCheckIn, these pass every address on to the write callback, wildcards included.
 */
int KEYVANE_CALL lockClientDoCheckIn4Doorlock(LockClient* client, const char* port, int a1,
                                              const char* guestName, const int roomInfo[6]);
int KEYVANE_CALL lockClientDoCheckIn4Cabinetlock(LockClient* client, const char* port, int a1,
                                                 const char* guestName, const int lockInfo[6]);

/* As GuestCheckOut. By card, can also give -108, -109 and -110. */
int KEYVANE_CALL lockClientDoCheckOut4Doorlock(LockClient* client, const char* port, int a1,
                                               const int* roomInfo);
int KEYVANE_CALL lockClientDoCheckOut4Cabinetlock(LockClient* client, const char* port, int a1,
                                                  const int* lockInfo);

enum { KEYVANE_CLIENT_DUMP_ROOMS = 11 };

/*
 * With KEYVANE_CLIENT_DUMP_ROOMS, writes the file that DumpServerDataToFile describes. Any other
 * `kind` only asks the server for its configuration.
 */
int KEYVANE_CALL lockClientDoDumpRoomAddress(LockClient* client, const char* path, int kind);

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
