/*
 * A whole stay at the front desk: find the encoder, check a guest in, read the card, list the
 * rooms, and check the guest out. It overwrites the card on the encoder, and rooms.txt.
 *
 *   front_desk SERVER TCP-PORT BUILDING-FLOOR-ROOM SERIAL-PORT...
 *   front_desk 192.0.2.10 7000 1-2-5 COM3 COM4
 */
#include <stdio.h>
#include <stdlib.h>

#include "keyvane.h"

enum { MAX_PORTS = 16, FIRST_PORT_ARGUMENT = 4 };

static int Must(int result, const char* step) {
  if (result < 0) {
    printf("Could not %s (result %d).\n", step, result);
    exit(EXIT_FAILURE);
  }
  return result;
}

static void ShowFile(const char* path) {
  char line[256];
  FILE* file = fopen(path, "r");
  Must(file ? 0 : -1, "open the list of rooms");
  while (fgets(line, sizeof line, file)) printf("    %s", line);
  fclose(file);
}

int main(int argc, char** argv) {
  int stay[6] = {0, 0, 0, 0, KEYVANE_DAYS, 3};
  const int count = argc - FIRST_PORT_ARGUMENT;
  if (count < 1 || count > MAX_PORTS ||
      sscanf(argv[3], "%d-%d-%d", &stay[0], &stay[1], &stay[2]) != 3) {
    puts("Usage: front_desk SERVER TCP-PORT BUILDING-FLOOR-ROOM SERIAL-PORT...");
    return EXIT_FAILURE;
  }
  const char* server = argv[1];
  const int tcpPort = atoi(argv[2]);

  char ports[MAX_PORTS][KEYVANE_PORT_NAME_SIZE];
  for (int n = 0; n < count; ++n) {
    snprintf(ports[n], sizeof ports[n], "%s", argv[FIRST_PORT_ARGUMENT + n]);
  }
  /* Before C23, an array of arrays does not become const by itself. */
  const int found = FindPort((const char(*)[KEYVANE_PORT_NAME_SIZE])ports, count);
  const char* port = ports[Must(found, "find an encoder")];
  printf("Found the encoder on %s.\n", port);

  Must(GuestCheckIn(port, 0, server, tcpPort, "Ada Byron", stay), "check the guest in");
  printf("Checked Ada Byron in: building %d, floor %d, room %d, for %d days.\n", stay[0], stay[1],
         stay[2], stay[5]);

  CardRecord card;
  Must(ReadCard(port, 0, 0, &card), "read the card");
  printf("The card is of kind %d, opens address %d, and was issued on %d-%02d-%02d for %d days.\n",
         card.kind, card.roomAddress, card.stamp.year, card.stamp.month, card.stamp.day,
         card.validityCount);

  uint32_t described[3];
  Must(ReadUserCard(port, 0, server, tcpPort, described), "read the card through the server");
  printf("The server knows it by the issue stamp 0x%08X.\n", (unsigned)described[1]);

  Must(DumpServerDataToFile(server, tcpPort, "rooms.txt", KEYVANE_DUMP_ROOMS), "list the rooms");
  puts("Wrote the rooms to rooms.txt:");
  ShowFile("rooms.txt");

  Must(GuestCheckOut(port, 0, server, tcpPort, NULL), "check the guest out");
  Must(ReadCard(port, 0, 0, &card), "read the card again");
  printf("Checked the guest out by card. The card is now %s.\n", card.kind ? "NOT blank" : "blank");
  return card.kind ? EXIT_FAILURE : EXIT_SUCCESS;
}
