// The name a user most likely meant: the closest by edit distance, letter
// case ignored, so that a typo (DrawTrac) and a wrong case (drawline) both
// find DrawTrace and DrawLine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wy700::script {

// Edits (insert, delete, replace, swap of neighbours) from a to b, case ignored.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidate nearest to `word`, when it is near enough to be a slip:
// at most one edit for words of up to four letters, two up to eight,
// three beyond. Ties go to the earlier candidate.
std::optional<std::string> closestName(std::string_view word, const std::vector<std::string_view>& candidates);

}  // namespace wy700::script
