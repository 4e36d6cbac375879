// The benchmark data generator: a small fixed PRNG (splitmix64), word lists
// in the game's five languages and two writers for the two file formats.
#include "bench/generate.h"

#include <iterator>

#include "base/byte_order.h"
#include "source/encoding.h"
#include "source/utf8.h"

namespace {

uint64_t NextRandom(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// 0 .. bound-1; the slight bias of the modulo does not matter here.
size_t RandomBelow(uint64_t& state, size_t bound) {
  return static_cast<size_t>(NextRandom(state) % bound);
}

const char* const kAreas[] = {"MENU",  "OPTIONS", "DIALOG",      "QUEST",   "ITEM",
                              "NPC",   "HUD",     "TUTORIAL",    "CREDITS", "ERROR",
                              "MAP",   "LOADING", "ACHIEVEMENT", "SHOP",    "Journal"};
const char* const kParts[] = {"ITEM",    "TITLE",  "DESC", "LABEL",  "HINT",   "BUTTON",
                              "NAME",    "LINE",   "TIP",  "HEADER", "STATUS", "CONFIRM",
                              "Tooltip", "REWARD", "GOAL", "TEXT"};

// Words with the accents of French, German, Spanish and Italian; a few units
// above U+00FF (œ, €) as real texts have them.
const char16_t* const kWords[] = {
    u"Démarrer", u"la",      u"partie",     u"Paramètres", u"vidéo",    u"qualité",
    u"élevée",   u"Lautstärke", u"Menü",    u"schließen",  u"über",     u"Größe",
    u"año",      u"niño",    u"configuración", u"acción",  u"perché",   u"città",
    u"più",      u"già",     u"Français",   u"garçon",     u"cœur",     u"épée",
    u"bouclier", u"trésor",  u"château",    u"forêt",      u"Sauvegarder", u"Charger",
    u"Quitter",  u"Continuer", u"Retour",   u"Êtes-vous",  u"sûr",      u"niveau",
    u"suivant",  u"à",       u"où",         u"müde",       u"Schlüssel", u"Tür",
    u"öffnen",   u"Zurück",  u"fröhlich",   u"señor",      u"mañana",   u"pequeño",
    u"héroe",    u"misión",  u"completada", u"oro",        u"la",       u"de",
    u"le",       u"der",     u"die",        u"und",        u"el",       u"il",
    u"100€",     u"Spieler", u"giocatore",  u"jugador",    u"joueur",   u"Öl"};

std::string MakeIdentifier(uint64_t& state, size_t number, size_t digits) {
  std::string identifier = "STR_";
  identifier += kAreas[RandomBelow(state, std::size(kAreas))];
  identifier += '_';
  identifier += kParts[RandomBelow(state, std::size(kParts))];
  identifier += '_';
  std::string digitsText = std::to_string(number);
  if (digitsText.size() < digits)
    identifier.append(digits - digitsText.size(), '0');
  return identifier + digitsText;
}

// About 40 units: words until at least 36, now and then a line break or a
// backslash written as an escape, rarely a carriage return.
std::u16string MakeValueLine(uint64_t& state) {
  std::u16string line;
  while (line.size() < 36) {
    if (!line.empty()) {
      size_t pick = RandomBelow(state, 200);
      if (pick < 20)
        line += u"\\n";
      else if (pick < 24)
        line += u" \\\\ ";
      else if (pick < 25)
        line += u"\\r";
      else
        line += u' ';
    }
    line += kWords[RandomBelow(state, std::size(kWords))];
  }
  if (RandomBelow(state, 4) == 0)
    line += u'.';
  return line;
}

void AppendUtf16Ascii(std::string& out, const std::string& text) {
  for (char c : text) {
    out += c;
    out += '\0';
  }
}

}  // namespace

std::vector<BenchString> MakeBenchStrings(size_t count, uint64_t seed) {
  uint64_t state = seed;
  size_t digits = 6;
  for (size_t limit = 1000000; count > limit; limit *= 10)
    ++digits;
  std::vector<BenchString> strings(count);
  // Distinct numbers make distinct identifiers whatever area and part they get.
  for (size_t i = 0; i < count; ++i) {
    strings[i].identifier = MakeIdentifier(state, i, digits);
    strings[i].line = MakeValueLine(state);
  }
  for (size_t i = count; i > 1; --i)
    std::swap(strings[i - 1], strings[RandomBelow(state, i)]);
  return strings;
}

std::string BenchSourceBytes(const std::vector<BenchString>& strings) {
  std::string out(kUtf16LeMark);
  AppendUtf16Ascii(out, "; Strings for the benchmark: " + std::to_string(strings.size()) +
                            " entries\r\n\r\n");
  for (size_t i = 0; i < strings.size(); ++i) {
    if (i % 50 == 0)
      AppendUtf16Ascii(out, "\r\n; Section " + std::to_string(i / 50 + 1) + "\r\n");
    AppendUtf16Ascii(out, strings[i].identifier + "\r\n");
    AppendUnits(out, strings[i].line);
    AppendUtf16Ascii(out, "\r\n");
  }
  AppendUtf16Ascii(out, "$\r\n");
  return out;
}

std::string BenchPoText(const std::vector<BenchString>& strings) {
  std::string out =
      "# Strings for the benchmark\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n\n";
  for (const BenchString& string : strings) {
    out += "msgid \"" + string.identifier + "\"\nmsgstr \"";
    out += Utf8OfUnits(string.line);  // no quotes in the words; escapes are the same
    out += "\"\n\n";
  }
  return out;
}
