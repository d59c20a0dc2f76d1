// The operation reference (driver/core/slot_help.def) as `wy700 help` and
// docs/operations.md show it, and its check against the slot catalogue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wy700::script {

// One line of the table, as written there.
struct HelpItem {
  enum class Kind { Op, Arg, Result, Draws, Edge, After, Example };
  Kind kind;
  std::string_view name;  // the operation
  std::string_view key;   // the argument (Arg only)
  std::string_view text;
};

// The table of slot_help.def.
const std::vector<HelpItem>& helpItems();

struct OperationHelp {
  std::string_view name;
  std::vector<int> slots;  // the slots holding it (SetXorMode: 46 and 48)
  std::string_view summary;
  std::vector<std::pair<std::string_view, std::string_view>> args;  // in the catalogue's order
  std::string_view result;
  std::string_view draws;  // empty: the operation changes no pixel of its own
  std::vector<std::string_view> edges;
  std::vector<std::string_view> after;  // set-up statements of the example
  std::string_view example;
};

// Every operation of the catalogue in slot order, once each.
const std::vector<OperationHelp>& operationReference();
const OperationHelp* findOperation(std::string_view name);

// What is wrong with `items` against the slot catalogue: an operation with
// no entry, one entered twice, an entry for no slot, an argument the slot
// does not have or one left out, a missing result or example. Empty when
// the table is sound.
std::vector<std::string> referenceProblems(const std::vector<HelpItem>& items);

// The statements every example runs after (display open, full-screen window).
const std::vector<std::string_view>& examplePrelude();

// `wy700 help`: the operations with the first sentence of each.
std::string helpIndex();
// `wy700 help NAME`.
std::string helpText(const OperationHelp& op);
// docs/operations.md.
std::string operationsMarkdown();

}  // namespace wy700::script
