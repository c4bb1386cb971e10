// The running copy's door on Windows. A second copy asks for the window
// through a named event; remote commands come through a named pipe whose
// only access is the user's own (its DACL names the user alone, and remote
// clients are refused). The pipe is read without ever waiting: each
// instance is in no-wait mode and polled once a frame.
#include "platform/desktop/instance_socket.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/common/line_split.h"
#include "platform/desktop/instance_lock.h"
#include "platform/platform.h"
// windows.h (through platform.h) first
#include <sddl.h>

#include "platform/win32/instance_names.h"

namespace {

// Opens the running copy's door and knocks on it from a second copy. OpenInstanceSocket needs the
// instance lock already held; after that InstanceSocketAskedToShow is the poll that does all the
// work: it tests the show event, reads the pipes, answers callers and queues their commands.
// TakeInstanceCommand then hands the queue out, oldest first, so it has nothing new until a poll
// has run. Both sides build the event and pipe names with the same functions, which is how they
// meet. AskRunningCopyToShow and SendToRunningCopy are the second copy's side and leave the shared
// door state alone.
constexpr char kTakenAnswer[] = "taken\n";
constexpr char kBusyAnswer[] = "busy\n";
// Counted from the moment a caller is taken in, not from its last byte, so a slow trickle of bytes
// does not renew it.
constexpr long long kPendingMilliseconds = 2000;
constexpr int kPendingLimit = 8;
constexpr int kCallBytes = 128;
// Tested before a read, so one call can pass it a little: at 4095 bytes another 128 may still
// come, 4223 in all.
constexpr int kBytesPerFrame = 4096;
constexpr int kQueuedLines = 64;
// A command and its newline share the 128 bytes of a call, so the text is at most 127 and its
// terminator still fits the slot.
constexpr int kLineLength = kCallBytes;
constexpr DWORD kAnswerMilliseconds = 5000;
constexpr DWORD kPipeBuffer = 512;

// One pipe instance and the unfinished input of its caller. The first used bytes of text are valid
// and carry no terminator. A pipe of INVALID_HANDLE_VALUE marks a slot the poll skips.
struct PendingCall {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  bool connected = false;
  long long since = 0;
  char text[kCallBytes];
  int used = 0;
};

// The queue is a ring: lineCount lines starting at firstLine, wrapping at kQueuedLines. The pipes
// may all be invalid while open is true; the show event then works alone.
struct InstanceDoor {
  HANDLE showRequest = nullptr;
  bool open = false;
  PendingCall pending[kPendingLimit];
  char lines[kQueuedLines][kLineLength];
  int firstLine = 0;
  int lineCount = 0;
  int refusals = 0;
};

InstanceDoor door;

long long NowMilliseconds() {
  return static_cast<long long>(GetTickCount64());
}

std::wstring ShowEventName() {
  return InstanceObjectName(kInstanceLockName, L"show");
}

}  // namespace

std::wstring InstanceCommandPipeName() {
  std::wstring name = InstanceObjectName(kInstanceLockName, L"commands");
  const std::wstring local = L"Local\\";
  // A pipe name may hold no backslash after its prefix, so the namespace part goes: for user ann
  // in session 1, Local\x-commands-ann ends as \\.\pipe\x-commands-ann-1.
  if (name.compare(0, local.size(), local) == 0) name.erase(0, local.size());
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return L"\\\\.\\pipe\\" + name + L"-" + std::to_wstring(session);
}

namespace {

// A security descriptor whose DACL lets the current user alone in; null
// when it cannot be made (the pipe is then not made either).
PSECURITY_DESCRIPTOR UserOnlyDescriptor() {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return nullptr;
  char buffer[256];
  DWORD length = 0;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length) != 0) {
    wchar_t* sid = nullptr;
    // The SID lies inside buffer, so its text is made while buffer is in scope. Both this string
    // and the descriptor come from LocalAlloc; the descriptor is the caller's to LocalFree.
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid) != 0) {
      // Protected: nothing inherited; full access for the user, no one else.
      const std::wstring sddl = std::wstring(L"D:P(A;;GA;;;") + sid + L")";
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                           &descriptor, nullptr);
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return descriptor;
}

HANDLE MakePipeInstance(bool first) {
  PSECURITY_DESCRIPTOR descriptor = UserOnlyDescriptor();
  if (descriptor == nullptr) return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = descriptor;
  attributes.bInheritHandle = FALSE;
  // The first instance must be ours: a pipe of that name made by anyone
  // else first is refused, not joined.
  const DWORD openMode = PIPE_ACCESS_DUPLEX | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  const HANDLE pipe = CreateNamedPipeW(
      InstanceCommandPipeName().c_str(), openMode,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT | PIPE_REJECT_REMOTE_CLIENTS, kPendingLimit,
      kPipeBuffer, kPipeBuffer, 0, &attributes);
  LocalFree(descriptor);
  return pipe;
}

// Ends the caller, not the instance: the handle stays open and the slot stays in the poll. Zeroing
// used keeps half a line from being joined to the next caller's text.
void Disconnect(PendingCall* call) {
  if (call->pipe == INVALID_HANDLE_VALUE) return;
  DisconnectNamedPipe(call->pipe);
  call->connected = false;
  call->used = 0;
}

void Drop(PendingCall* call) {
  Disconnect(call);
  ++door.refusals;
}

bool Answer(const PendingCall& call, const char* answer, DWORD length) {
  DWORD written = 0;
  return WriteFile(call.pipe, answer, length, &written, nullptr) != 0 && written == length;
}

// True means the line asks for the window, not that it was accepted. A show line is neither queued
// nor answered, and an empty line is ignored.
bool TakeLine(PendingCall* call, const char* line) {
  if (line[0] == '\0') return false;
  if (std::strcmp(line, "show") == 0) return true;
  if (door.lineCount == kQueuedLines) {
    Answer(*call, kBusyAnswer, sizeof kBusyAnswer - 1);
    return false;
  }
  // Answered before it is queued: if the answer cannot be written the line is left out, so a
  // command is not run for a caller that was never told it was taken.
  if (!Answer(*call, kTakenAnswer, sizeof kTakenAnswer - 1)) return false;
  // With firstLine 62 and three lines waiting, the new one goes to (62 + 3) % 64 = slot 1.
  const int slot = (door.firstLine + door.lineCount) % kQueuedLines;
  std::memcpy(door.lines[slot], line, std::strlen(line) + 1);
  ++door.lineCount;
  return false;
}

bool TakeCallLine(void* call, const char* line) {
  return TakeLine(static_cast<PendingCall*>(call), line);
}

// A caller waiting on this instance is taken in (no-wait mode: at once).
void Listen(PendingCall* call, long long now) {
  if (ConnectNamedPipe(call->pipe, nullptr) != 0 || GetLastError() == ERROR_PIPE_CONNECTED) {
    call->connected = true;
    call->since = now;
    call->used = 0;
  } else if (GetLastError() == ERROR_NO_DATA) {
    // A caller came and went: the instance is made free again.
    DisconnectNamedPipe(call->pipe);
  }
}

bool ReadCall(PendingCall* call, long long now) {
  bool asked = false;
  int read = 0;
  while (call->connected && read < kBytesPerFrame) {
    DWORD got = 0;
    const BOOL ok = ReadFile(call->pipe, call->text + call->used,
                             static_cast<DWORD>(kCallBytes - call->used), &got, nullptr);
    // In no-wait mode this error means a connected caller has sent nothing yet, so it is the one
    // failure that does not end the call by itself.
    if (ok == 0 && GetLastError() == ERROR_NO_DATA) {
      if (now - call->since > kPendingMilliseconds) Drop(call);
      break;
    }
    if (ok == 0 || got == 0) {
      if (ok != 0 && got == 0) break;  // nothing yet
      Disconnect(call);                // the caller ended
      break;
    }
    read += static_cast<int>(got);
    call->used += static_cast<int>(got);
    if (SplitLines(call->text, &call->used, TakeCallLine, call)) asked = true;
    // Still full after the split means no line end within 128 bytes and no room for the next read,
    // so the caller is refused.
    if (call->used == kCallBytes) Drop(call);
  }
  return asked;
}

void ClosePipes() {
  for (PendingCall& call : door.pending) {
    if (call.pipe == INVALID_HANDLE_VALUE) continue;
    DisconnectNamedPipe(call.pipe);
    CloseHandle(call.pipe);
    call = PendingCall{};
  }
}

}  // namespace

bool OpenInstanceSocket() {
  if (door.open) return true;
  // A copy that runs unguarded holds no lock either, so it opens no door.
  if (!HoldsInstanceLock()) return false;
  // Auto-reset: the wait that sees the signal also clears it, and several requests between two
  // polls count as one.
  door.showRequest = CreateEventW(nullptr, FALSE, FALSE, ShowEventName().c_str());
  if (door.showRequest == nullptr) return false;
  for (int i = 0; i < kPendingLimit; ++i) {
    door.pending[i].pipe = MakePipeInstance(i == 0);
    // Without the first instance no others are tried. A later one that fails just leaves fewer
    // callers served at once.
    if (door.pending[i].pipe == INVALID_HANDLE_VALUE && i == 0) break;
  }
  if (door.pending[0].pipe == INVALID_HANDLE_VALUE) {
    // The window can still be asked for; commands cannot come in.
    std::fprintf(stderr, "zarbelle: the pipe for remote commands cannot be made\n");
  }
  door.open = true;
  return true;
}

bool InstanceSocketAskedToShow() {
  if (!door.open) return false;
  bool asked =
      door.showRequest != nullptr && WaitForSingleObject(door.showRequest, 0) == WAIT_OBJECT_0;
  const long long now = NowMilliseconds();
  for (PendingCall& call : door.pending) {
    if (call.pipe == INVALID_HANDLE_VALUE) continue;
    if (!call.connected) Listen(&call, now);
    // The result is gathered rather than returned at once, so a show request does not keep the
    // remaining pipes from being read.
    if (call.connected && ReadCall(&call, now)) asked = true;
  }
  return asked;
}

// Gives the length stored, or -1 when nothing waits or there is no room. A longer line is cut but
// still used up: 10 characters into a length of 8 store 7 and a terminator.
int TakeInstanceCommand(char* line, int length) {
  if (door.lineCount == 0 || length <= 0) return -1;
  const char* next = door.lines[door.firstLine];
  door.firstLine = (door.firstLine + 1) % kQueuedLines;
  --door.lineCount;
  std::size_t kept = std::strlen(next);
  if (kept >= static_cast<std::size_t>(length)) kept = static_cast<std::size_t>(length - 1);
  std::memcpy(line, next, kept);
  line[kept] = '\0';
  return static_cast<int>(kept);
}

int InstanceSocketRefusals() {
  return door.refusals;
}

// Commands still queued are dropped. The instance lock is not touched here, so the door can be
// opened again while it is held.
void CloseInstanceSocket() {
  ClosePipes();
  if (door.showRequest != nullptr) CloseHandle(door.showRequest);
  door.showRequest = nullptr;
  door.open = false;
  door.firstLine = 0;
  door.lineCount = 0;
  door.refusals = 0;
}

// True means the event was set, not that the window has come up yet.
bool AskRunningCopyToShow() {
  HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, ShowEventName().c_str());
  const bool delivered = event != nullptr && SetEvent(event) != 0;
  if (event != nullptr) CloseHandle(event);
  std::fprintf(stderr, delivered ? "Zarbelle is already open: its window is shown.\n"
                                 : "Zarbelle is already open.\n");
  return delivered;
}

int SendToRunningCopy(const char* line) {
  const std::wstring name = InstanceCommandPipeName();
  HANDLE pipe = INVALID_HANDLE_VALUE;
  // One deadline for both the wait to connect and the wait for the answer.
  const ULONGLONG until = GetTickCount64() + kAnswerMilliseconds;
  for (;;) {
    pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                       nullptr);
    if (pipe != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return kRemoteNoBoard;
    // Only a busy pipe is worth another try; other errors end the attempt at once.
    if (error != ERROR_PIPE_BUSY || GetTickCount64() >= until) return kRemoteNoAnswer;
    WaitNamedPipeW(name.c_str(), 200);
  }
  std::string message = line;
  message += '\n';
  int outcome = kRemoteNoAnswer;
  DWORD written = 0;
  // The handle turns no-wait only after the write, so that the read loop below can keep checking
  // the deadline instead of blocking.
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (message.size() <= static_cast<std::size_t>(kCallBytes) &&
      WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr) != 0 &&
      written == message.size() && SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr) != 0) {
    // The answer comes with the running copy's next frame.
    char answer[16];
    DWORD got = 0;
    while (got < sizeof answer - 1 && GetTickCount64() < until) {
      DWORD part = 0;
      const BOOL ok = ReadFile(pipe, answer + got, sizeof answer - 1 - got, &part, nullptr);
      if (ok == 0 && GetLastError() != ERROR_NO_DATA) break;
      got += part;
      if (got > 0 && std::memchr(answer, '\n', got) != nullptr) break;
      if (part == 0) Sleep(10);
    }
    answer[got] = '\0';
    // Only the exact taken answer counts: busy, a cut answer and silence all give kRemoteNoAnswer.
    if (std::strcmp(answer, kTakenAnswer) == 0) outcome = kRemoteTaken;
  }
  CloseHandle(pipe);
  return outcome;
}
