/*
 * Measures how far apart two names are and picks the nearest candidate within a limit that grows
 * with the length of the word.
 */
#include "tools/script/name_suggestion.h"

#include <algorithm>
#include <cctype>

namespace wy700::script {

namespace {
char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment distance over three rows.
  const std::size_t n = b.size();
  // The rows for i-2, i-1 and i characters of a. The oldest is needed only for swaps of
  // neighbours, hence not before i is 2.
  std::vector<std::size_t> before(n + 1), previous(n + 1), current(n + 1);
  for (std::size_t j = 0; j <= n; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= n; ++j) {
      const bool same = fold(a[i - 1]) == fold(b[j - 1]);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // Makes "ab" to "ba" one edit instead of two.
      if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // Rotates the rows, so the finished one is always in `previous`, also at the return.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[n];
}

std::optional<std::string> closestName(std::string_view word, const std::vector<std::string_view>& candidates) {
  // A very long word is no slip of a short name; measuring it costs for nothing.
  if (word.empty() || word.size() > 64) return std::nullopt;
  const std::size_t allowed = word.size() <= 4 ? 1 : word.size() <= 8 ? 2 : 3;
  std::optional<std::string> best;
  // Starting one past the limit lets a single strict comparison enforce both the limit and the tie
  // rule.
  std::size_t bestDistance = allowed + 1;
  for (std::string_view c : candidates) {
    const std::size_t d = editDistance(word, c);
    if (d < bestDistance) {
      bestDistance = d;
      best = std::string(c);
    }
  }
  return best;
}

}  // namespace wy700::script
