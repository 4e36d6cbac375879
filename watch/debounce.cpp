// The debounce's bookkeeping: a map from name to the time of its last change.
#include "watch/debounce.h"

#include <algorithm>

#include "base/key_fold.h"
#include "source/listing.h"

namespace {

// True when `name` is longer than `suffix` (given in small letters) and ends
// with it, A..Z counted as a..z.
bool EndsWith(const std::string& name, std::string_view suffix) {
  return name.size() > suffix.size() &&
         EqualsFolded(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

}  // namespace

bool IsWatchedName(const std::string& name) {
  if (!IsSourceFileName(name) || name.find('.', std::string_view("strings.").size()) != std::string::npos)
    return false;
  for (const char* leftover : {"~", ".bak", ".tmp", ".swp"}) {
    if (EndsWith(name, leftover))
      return false;
  }
  return true;
}

void NoteChange(PendingChanges& pending, const std::string& name, long long now) {
  pending[name] = now;
}

int MillisecondsUntilQuiet(const PendingChanges& pending, long long now, int quiet) {
  if (pending.empty())
    return -1;
  long long first = pending.begin()->second;
  for (const auto& change : pending)
    first = std::min(first, change.second);
  return static_cast<int>(std::max(0LL, first + quiet - now));
}

std::vector<std::string> TakeQuietFiles(PendingChanges& pending, long long now, int quiet) {
  std::vector<std::string> quietFiles;
  for (auto change = pending.begin(); change != pending.end();) {
    if (now - change->second >= quiet) {
      quietFiles.push_back(change->first);
      change = pending.erase(change);
    } else {
      ++change;
    }
  }
  return quietFiles;
}
