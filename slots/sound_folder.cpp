#include "slots/sound_folder.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_work.h"
#include "platform/platform.h"
#include "slots/list_name.h"

// Who frees a job: its caller, or (once the caller has let go of it) the
// work itself when it ends.
enum JobOwner { kCallerOwns, kWorkEnded, kLetGo };

struct SoundFolderJob {
  std::string chosen;  // as given
  std::string source;  // its full path
  std::string folder;  // the sound folder's full path
  std::atomic<bool> cancel{false};
  int work = -1;  // the work thread's handle; -1 when run in place
  std::atomic<int> owner{kCallerOwns};
  // Written by the work, read once it has ended.
  PlaceResult result = PlaceResult::kPreparing;
  std::string placedName;  // the name inside the sound folder
  const char* why = "";    // for the failure's line on standard error
};

namespace {

constexpr const char* kSoundFolder = "se";
constexpr int kMaxNumberedNames = 1000;

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The n-th name to try for a file called name: name itself, then
// "stem (2).ext", "stem (3).ext", ...
std::string NumberedName(const std::string& name, int n) {
  if (n == 1) return name;
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  return stem + " (" + std::to_string(n) + ")" + extension;
}

bool Fits(const std::string& text) {
  return text.size() < kPathLength;
}

// The path of full inside the folder whose full path is folder, or empty.
std::string InsideFolder(const char* full, const char* folder) {
  const size_t length = std::strlen(folder);
  if (std::strncmp(full, folder, length) != 0 || full[length] != '/') return "";
  return full + length + 1;
}

void SetPaths(const std::string& load, const std::string& list, char (&loadPath)[kFullPathLength],
              char (&listName)[kPathLength]) {
  std::snprintf(loadPath, sizeof loadPath, "%s", load.c_str());
  std::snprintf(listName, sizeof listName, "%s", list.c_str());
}

PlaceResult CannotCopy(PlaceResult result, const char* chosenPath, const char* why,
                       char (&loadPath)[kFullPathLength], char (&listName)[kPathLength]) {
  std::fprintf(stderr,
               "zarbelle: could not copy \"%s\" into the %s folder (%s); it plays from "
               "where it is until the board ends\n",
               chosenPath, kSoundFolder, why);
  char bare[kPathLength];
  std::snprintf(bare, sizeof bare, "%s", FileNameOf(chosenPath));
  SetPaths(chosenPath, std::strlen(FileNameOf(chosenPath)) < kPathLength ? bare : "", loadPath,
           listName);
  return result;
}

void Fail(SoundFolderJob* job, PlaceResult result, const char* why) {
  job->result = result;
  job->why = why;
}

// The work: finds a free name, or one whose file has the same content, and
// copies the file in under a free one. Touches nothing but the job and the
// folder.
void PlaceJob(void* data) {
  SoundFolderJob* job = static_cast<SoundFolderJob*>(data);
  const std::string name = FileNameOf(job->source.c_str());
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    if (job->cancel.load()) return Fail(job, PlaceResult::kCancelled, "stopped");
    const std::string candidate = NumberedName(name, n);
    const std::string target = job->folder + "/" + candidate;
    if (!Fits(kSoundFolderPrefix + candidate) || !IsListableName(candidate.c_str())) {
      return Fail(job, PlaceResult::kNameTooLong, "its name is too long");
    }
    if (Exists(target)) {
      const FileCompare same =
          CompareFileContent(job->source.c_str(), target.c_str(), &job->cancel);
      if (same == FileCompare::kCancelled) return Fail(job, PlaceResult::kCancelled, "stopped");
      if (same != FileCompare::kSame) continue;  // different, or no regular file: not ours
      job->placedName = candidate;
      job->result = PlaceResult::kPlaced;
      return;
    }
    switch (CopyNewFile(job->source.c_str(), target.c_str(), &job->cancel)) {
      case FileCopy::kCopied:
        job->placedName = candidate;
        job->result = PlaceResult::kPlaced;
        return;
      case FileCopy::kExists:
        // Something took the name meanwhile: look at what is there now;
        // something stat does not see (a dangling link) is passed by.
        if (Exists(target)) --n;
        break;
      case FileCopy::kNotRegular:
        return Fail(job, PlaceResult::kNotRegular, "it is not a regular file");
      case FileCopy::kCancelled:
        return Fail(job, PlaceResult::kCancelled, "stopped");
      case FileCopy::kFailed:
        return Fail(job, PlaceResult::kCopyFailed, "the copy failed");
    }
  }
  Fail(job, PlaceResult::kCopyFailed, "no free name");
}

void RunPlaceJob(void* data) {
  SoundFolderJob* job = static_cast<SoundFolderJob*>(data);
  PlaceJob(job);
  // The job is not touched after this by the work.
  if (job->owner.exchange(kWorkEnded) == kLetGo) delete job;
}

}  // namespace

PlaceResult BeginPlaceInSoundFolder(const char* chosenPath, const char* boardFolder,
                                    SoundFolderJob** job, char (&loadPath)[kFullPathLength],
                                    char (&listName)[kPathLength]) {
  *job = nullptr;
  static char full[kFullPathLength];
  static char folder[kFullPathLength];
  if (GetFullPathNameA(chosenPath, sizeof full, full, nullptr) == 0) {
    return CannotCopy(PlaceResult::kCopyFailed, chosenPath, "it cannot be found", loadPath,
                      listName);
  }
  const std::string soundFolder = std::string(boardFolder) + "/" + kSoundFolder;
  if (GetFullPathNameA(soundFolder.c_str(), sizeof folder, folder, nullptr) == 0) {
    CreateDirectoryA(soundFolder.c_str(), nullptr);
    if (GetFullPathNameA(soundFolder.c_str(), sizeof folder, folder, nullptr) == 0) {
      return CannotCopy(PlaceResult::kCopyFailed, chosenPath, "the folder cannot be made", loadPath,
                        listName);
    }
  }

  const std::string inside = InsideFolder(full, folder);
  if (!inside.empty()) {
    const std::string load = kSoundFolderPrefix + inside;
    if (IsListableName(inside.c_str()) && Fits(load)) {
      SetPaths(load, inside, loadPath, listName);
      return PlaceResult::kPlaced;
    }
    return CannotCopy(PlaceResult::kNameTooLong, chosenPath, "its name is too long", loadPath,
                      listName);
  }

  SoundFolderJob* started = new SoundFolderJob;
  started->chosen = chosenPath;
  started->source = full;
  started->folder = folder;
  started->work = StartWork(RunPlaceJob, started);
  if (started->work == -1) RunPlaceJob(started);  // no thread: in place, as a last resort
  *job = started;
  return PollPlaceInSoundFolder(job, loadPath, listName);
}

PlaceResult PollPlaceInSoundFolder(SoundFolderJob** job, char (&loadPath)[kFullPathLength],
                                   char (&listName)[kPathLength]) {
  SoundFolderJob* running = *job;
  if (running == nullptr) return PlaceResult::kCancelled;
  if (running->work != -1 && WorkFinished(running->work) == 0) return PlaceResult::kPreparing;
  PlaceResult result = running->cancel.load() ? PlaceResult::kCancelled : running->result;
  if (result == PlaceResult::kPlaced) {
    SetPaths(kSoundFolderPrefix + running->placedName, running->placedName, loadPath, listName);
  } else if (result != PlaceResult::kCancelled) {
    result = CannotCopy(result, running->chosen.c_str(), running->why, loadPath, listName);
  }
  delete running;
  *job = nullptr;
  return result;
}

bool AwaitPlaceInSoundFolder(SoundFolderJob* job, int milliseconds) {
  if (job == nullptr || job->work == -1) return true;
  return WaitWork(job->work, milliseconds) != 0;
}

bool CancelPlaceInSoundFolder(SoundFolderJob** job, int milliseconds) {
  SoundFolderJob* running = *job;
  if (running == nullptr) return true;
  *job = nullptr;
  running->cancel.store(true);
  if (running->work != -1 && WaitWork(running->work, milliseconds) == 0) {
    ForgetWork(running->work);
    // Still running: the work frees the job when it ends, unless it
    // ended just now.
    if (running->owner.exchange(kLetGo) != kWorkEnded) return false;
  }
  delete running;
  return true;
}

const char* ChosenPathOf(const SoundFolderJob* job) {
  return job != nullptr ? job->chosen.c_str() : "";
}

PlaceResult PlaceInSoundFolder(const char* chosenPath, char (&loadPath)[kFullPathLength],
                               char (&listName)[kPathLength]) {
  static char here[kFullPathLength];
  if (GetCurrentDirectoryA(sizeof here, here) == 0) {
    return CannotCopy(PlaceResult::kCopyFailed, chosenPath, "no board folder", loadPath, listName);
  }
  SoundFolderJob* job = nullptr;
  PlaceResult result = BeginPlaceInSoundFolder(chosenPath, here, &job, loadPath, listName);
  while (result == PlaceResult::kPreparing) {
    if (WaitWork(job->work, 1000) == 1) job->work = -1;
    result = PollPlaceInSoundFolder(&job, loadPath, listName);
  }
  return result;
}
