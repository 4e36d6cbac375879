// The messenger thread: one request waiting at most, one message on its way
// at most. Its state outlives main, as the thread may be waiting for a game
// that does not answer when the program ends.
#include "watch/game_messenger.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "notify/language_switch.h"
#include "notify/languages.h"
#include "watch/output.h"

namespace {

struct Messenger {
  int language = -1;
  std::mutex lock;
  std::condition_variable changed;
  bool requested = false;  // a message is to be sent
  bool sending = false;    // one is on its way
  bool upToDate = false;   // the last one was answered
  bool lineHeld = false;   // its line waits for ReleaseGameLine
};

Messenger* g_messenger = nullptr;

// The watch's line for what became of a message.
std::string OutcomeLine(SendOutcome outcome, const char* code) {
  switch (outcome) {
    case SendOutcome::kAnswered:
      return std::string("Told the game to switch to ") + code;
    case SendOutcome::kNoWindow:
      return "Game window not found; tables are up to date";
    case SendOutcome::kNoAnswer:
      break;
  }
  return std::string("Switch to ") + code + " sent, but the game did not answer within " +
         std::to_string(kGameAnswerMilliseconds / 1000) + " s; tables are up to date";
}

void SendMessages(Messenger* messenger) {
  const char* code = kLanguageCodes[messenger->language];
  std::unique_lock<std::mutex> hold(messenger->lock);
  for (;;) {
    messenger->changed.wait(hold, [messenger] { return messenger->requested; });
    messenger->requested = false;
    messenger->sending = true;
    hold.unlock();
    const SendOutcome outcome = SendLanguageMessage(messenger->language, kGameAnswerMilliseconds);
    hold.lock();
    messenger->changed.wait(hold, [messenger] { return !messenger->lineHeld; });
    WriteLineSoon(OutcomeLine(outcome, code));
    messenger->sending = false;
    messenger->upToDate = outcome == SendOutcome::kAnswered;
    messenger->changed.notify_all();
  }
}

}  // namespace

void StartGameMessenger(int language) {
  g_messenger = new Messenger;
  g_messenger->language = language;
  std::thread(SendMessages, g_messenger).detach();
}

void TellGame(bool holdLine) {
  std::lock_guard<std::mutex> hold(g_messenger->lock);
  g_messenger->requested = true;
  g_messenger->upToDate = false;
  g_messenger->lineHeld = holdLine;
  g_messenger->changed.notify_all();
}

void ReleaseGameLine() {
  std::lock_guard<std::mutex> hold(g_messenger->lock);
  g_messenger->lineHeld = false;
  g_messenger->changed.notify_all();
}

bool GameIsUpToDate() {
  std::lock_guard<std::mutex> hold(g_messenger->lock);
  return g_messenger->upToDate && !g_messenger->requested && !g_messenger->sending;
}

bool WaitForGameAnswer(int milliseconds) {
  std::unique_lock<std::mutex> hold(g_messenger->lock);
  return g_messenger->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), [] {
    return !g_messenger->requested && !g_messenger->sending;
  });
}
