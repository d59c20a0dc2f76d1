// wy700 help [OPERATION] [--markdown]: the operation reference.
#include <algorithm>
#include <cctype>
#include <iostream>

#include "host/slot_catalog.h"
#include "tools/script/lexer.h"
#include "tools/script/name_suggestion.h"
#include "tools/script/operation_reference.h"
#include "tools/wy700/commands.h"

namespace wy700::tool {

// Help goes to standard output with status 0, refusals to standard error with status 2. The
// argument is tried as a slot number, then as an operation, then as a statement keyword, and last
// as a misspelling.
int helpCommand(const HelpArgs& args) {
  if (args.markdown) {
    if (!args.operation.empty()) {
      std::cerr << "wy700: help --markdown writes the whole reference; leave out " << args.operation << "\n";
      return 2;
    }
    std::cout << script::operationsMarkdown();
    return 0;
  }
  if (args.operation.empty()) {
    std::cout << script::helpIndex();
    return 0;
  }
  // A slot number names the operation in that slot.
  std::string name = args.operation;
  // The order of the tests matters: stoi sees only one or two digits, so it neither throws nor
  // overflows. A number beyond the catalog is left as text and ends up as an unknown operation.
  if (!name.empty() && name.size() <= 2 && std::all_of(name.begin(), name.end(), ::isdigit) &&
      std::stoi(name) < static_cast<int>(host::slotCatalog().size()))
    name = std::string(host::slotCatalog()[std::stoi(name)].name);
  if (const script::OperationHelp* op = script::findOperation(name)) {
    std::cout << script::helpText(*op);
    return 0;
  }
  // Without this step a valid script keyword would be answered with a guess at some similar
  // operation name.
  for (const char* keyword : {"Entry", "Call", "expect", "fill", "place", "pattern", "pause", "include", "save"})
    if (args.operation == keyword) {
      std::cerr << "wy700: help: " << keyword
                << " is a statement of the script language, not an operation: see docs/wy700-tool.md\n";
      return 2;
    }
  std::vector<std::string_view> names;
  for (const script::OperationHelp& op : script::operationReference()) names.push_back(op.name);
  std::cerr << "wy700: help: no operation '" << script::clipToken(args.operation) << "'";
  // The guess is made from the full text as typed, while the message above shows it clipped.
  if (const auto near = script::closestName(args.operation, names)) std::cerr << "; did you mean " << *near << "?";
  std::cerr << " (wy700 help lists them)\n";
  return 2;
}

}  // namespace wy700::tool
