// What the DLL asks of a serial port, much of which Wine and a pseudo-terminal would not show.
#include <string>

#include "tests/windows/dll.h"

namespace {

std::string gCalls;
bool gSettingsAccepted = true;
DWORD gBytesAccepted = 4;

BOOL Called(const char* name, BOOL result = TRUE) {
  gCalls += gCalls.empty() ? name : std::string(" ") + name;
  return result;
}

HANDLE WINAPI Open(const char* path, DWORD access, DWORD sharing, void* security, DWORD creation,
                   DWORD flags, HANDLE model) {
  CHECK(std::string(path) == R"(\\.\COM12)" && access == (GENERIC_READ | GENERIC_WRITE));
  CHECK(sharing == 0 && !security && creation == OPEN_EXISTING && flags == 0 && !model);
  Called("open");
  return &gCalls;
}

BOOL WINAPI SetQueues(HANDLE /*port*/, DWORD in, DWORD out) {
  CHECK(in == 1024 && out == 1024);
  return Called("queues");
}

BOOL WINAPI GetTimeouts(HANDLE /*port*/, COMMTIMEOUTS* timeouts) {
  *timeouts = {9, 9, 9, 9, 9};
  return TRUE;
}

BOOL WINAPI SetTimeouts(HANDLE /*port*/, const COMMTIMEOUTS* timeouts) {
  const COMMTIMEOUTS expected{20, 0, 50, 0, 0};
  CHECK(std::memcmp(timeouts, &expected, sizeof expected) == 0);
  return Called("timeouts");
}

// The device comes with every setting wrong.
BOOL WINAPI GetState(HANDLE /*port*/, DCB* dcb) {
  CHECK(dcb->DCBlength == sizeof(DCB));
  std::memset(dcb, 0xFF, sizeof(DCB));
  dcb->fBinary = dcb->fParity = FALSE;
  return TRUE;
}

BOOL WINAPI SetState(HANDLE /*port*/, const DCB* dcb) {
  CHECK(dcb->BaudRate == 9600 && dcb->ByteSize == 8 && dcb->Parity == NOPARITY);
  CHECK(dcb->StopBits == ONESTOPBIT && dcb->fBinary && dcb->fParity);
  CHECK(dcb->fDtrControl == DTR_CONTROL_DISABLE && dcb->fRtsControl == RTS_CONTROL_ENABLE);
  CHECK(!dcb->fOutxCtsFlow && !dcb->fOutxDsrFlow && !dcb->fDsrSensitivity && !dcb->fOutX);
  CHECK(!dcb->fInX && !dcb->fTXContinueOnXoff && !dcb->fErrorChar && !dcb->fNull);
  CHECK(dcb->fAbortOnError && dcb->XonLim == 0xFFFF);  // as the device had them
  return Called("state", gSettingsAccepted);
}

BOOL WINAPI Purge(HANDLE /*port*/, DWORD flags) {
  CHECK(flags == 0x0F);
  return Called("purge");
}

BOOL WINAPI ClearError(HANDLE /*port*/, DWORD* /*errors*/, COMSTAT* /*status*/) {
  return Called("clear");
}

BOOL WINAPI Write(HANDLE /*port*/, void* /*bytes*/, DWORD /*count*/, DWORD* written, void* /*io*/) {
  *written = gBytesAccepted;
  return Called("write", gBytesAccepted > 0);
}

// As on an adapter that has been unplugged, which fails at once.
BOOL WINAPI Read(HANDLE /*port*/, void* /*bytes*/, DWORD /*count*/, DWORD* /*read*/, void* /*io*/) {
  return Called("read", FALSE);
}

BOOL WINAPI Close(HANDLE handle) {
  return handle == &gCalls ? Called("close") : CloseHandle(handle);
}

}  // namespace

int main(int argc, char** argv) {
  CHECK(argc == 2);
  const Dll dll(argv[1]);
  dll.Replace("CreateFileA", Open);
  dll.Replace("SetupComm", SetQueues);
  dll.Replace("GetCommTimeouts", GetTimeouts);
  dll.Replace("SetCommTimeouts", SetTimeouts);
  dll.Replace("GetCommState", GetState);
  dll.Replace("SetCommState", SetState);
  dll.Replace("PurgeComm", Purge);
  dll.Replace("ClearCommError", ClearError);
  dll.Replace("WriteFile", Write);
  dll.Replace("ReadFile", Read);
  dll.Replace("CloseHandle", Close);

  const auto beep = [&](const char* port) {
    gCalls.clear();
    return EXPORT(dll, FireBeep)(port, 0, 100);
  };
  const std::string opening = "open queues timeouts state purge clear ";
  CHECK(beep("") == -1 && gCalls.empty());
  CHECK(beep("COM12") == 0 && gCalls == opening + "write read close");

  gCalls.clear();
  CHECK(EXPORT(dll, CheckCardWritable)("COM12", 0, 0) == -1);
  CHECK(gCalls.size() < 200);  // a handful of reads in 200 ms, not a spin

  gBytesAccepted = 3;
  CHECK(beep("COM12") == -1);
  CHECK(EXPORT(dll, ClearDoorOpenRecord)("COM12") == -1);
  gBytesAccepted = 0;
  CHECK(beep("COM12") == -1 && gCalls == opening + "write clear read close");

  gSettingsAccepted = false;
  CHECK(beep("COM12") == -1 && gCalls == "open queues timeouts state close");
}
