// Listatariffe: the tariff list the tariff service hands out, read into the
// statements that fill NuoveTariffe (the main window runs them, then lets
// the user pick a tariff to download).
//
// The list is text, one tariff a line, split at LF (a CR before it dropped),
// five fields cut at TAB:
//
//   | field | NuoveTariffe | content                                |
//   |-------|--------------|----------------------------------------|
//   | 1     | File         | file name on the service, "x.dat"      |
//   | 2     | Data         | date of the tariff                     |
//   | 3     | Dal          | first day of validity                  |
//   | 4     | Al           | last day of validity                   |
//   | 5     | Nome         | the tariff's name shown to the user    |
//
// Invariants:
//   1. A missing field is empty, text after a fifth TAB is ignored, an empty
//      line uses its number up (Ordine) and a line starting with "<" (an
//      error page) stops the reading.
//   2. Each field goes into its statement as one quoted text, whatever bytes
//      it holds: a list never runs a statement of its own.
//   3. This unit uses the base library only, so it runs without a window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Hands store each insert of the list's lines, in order; false when a line
// is an error page or store answers false for one (the lines before it are
// stored, none after).
bool LeggiListaTariffe(std::string_view text, const std::function<bool(const std::string&)>& store);
