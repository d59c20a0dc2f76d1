/*
 * Joins the slot catalog with the help texts of slot_help.def and prints the result as an index,
 * as help for one operation, or as a Markdown document. The catalog decides which operations and
 * arguments exist and in what order; the texts are matched to them by name. The joined list is
 * built once and all printers read from it. A separate check reports where catalog and texts
 * disagree, since the join itself passes over gaps in silence.
 */
#include "tools/script/operation_reference.h"
#include "tools/script/script.h"

#include <algorithm>
#include <map>
#include <set>

#include "host/slot_catalog.h"

namespace wy700::script {

namespace {

using Kind = HelpItem::Kind;
using host::ArgKind;

// Each macro turns one kind of line in the .def file into a HelpItem, with the names as strings.
// The items keep the order of that file, which becomes the printed order of edge rules and
// preparing calls.
const std::vector<HelpItem> kItems = {
#define WY700_OP(Name, text) {Kind::Op, #Name, "", text},
#define WY700_ARG(Name, arg, text) {Kind::Arg, #Name, #arg, text},
#define WY700_RESULT(Name, text) {Kind::Result, #Name, "", text},
#define WY700_DRAWS(Name, text) {Kind::Draws, #Name, "", text},
#define WY700_EDGE(Name, text) {Kind::Edge, #Name, "", text},
#define WY700_AFTER(Name, text) {Kind::After, #Name, "", text},
#define WY700_EXAMPLE(Name, text) {Kind::Example, #Name, "", text},
#include "core/slot_help.def"
#undef WY700_OP
#undef WY700_ARG
#undef WY700_RESULT
#undef WY700_DRAWS
#undef WY700_EDGE
#undef WY700_AFTER
#undef WY700_EXAMPLE
};

// The distinct operation names in slot order, with their slots.
std::vector<std::pair<std::string_view, std::vector<int>>> catalogueOperations() {
  // Slots that share a name become one operation, placed where the name first appears: a name at
  // slots 5 and 9 gives one entry with {5, 9}. The names are views of the catalog's strings, not
  // copies.
  std::vector<std::pair<std::string_view, std::vector<int>>> out;
  for (const host::SlotDescription& s : host::slotCatalog()) {
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& o) { return o.first == s.name; });
    if (it == out.end()) out.push_back({s.name, {s.number}});
    else it->second.push_back(s.number);
  }
  return out;
}

std::vector<OperationHelp> build() {
  std::vector<OperationHelp> out;
  for (const auto& [name, slots] : catalogueOperations()) {
    OperationHelp op;
    op.name = name;
    op.slots = slots;
    // The slot number serves as an index into the catalog, so the catalog must be numbered from 0
    // without gaps. Slots sharing a name are all described by the arguments of the first.
    const host::SlotDescription& slot = host::slotCatalog()[slots[0]];
    for (const host::ArgDescription& a : slot.args) {
      // Driven by the catalog, so an argument without a text is still listed, with an empty
      // meaning, and a text for an unknown argument is dropped. referenceProblems reports both.
      std::string_view meaning;
      for (const HelpItem& i : kItems)
        if (i.kind == Kind::Arg && i.name == name && i.key == a.name) meaning = i.text;
      op.args.push_back({a.name, meaning});
    }
    for (const HelpItem& i : kItems) {
      if (i.name != name) continue;
      // Single texts are overwritten by a later item of the same kind, while edges and preparing
      // calls add up.
      switch (i.kind) {
        case Kind::Op: op.summary = i.text; break;
        case Kind::Result: op.result = i.text; break;
        case Kind::Draws: op.draws = i.text; break;
        case Kind::Edge: op.edges.push_back(i.text); break;
        case Kind::After: op.after.push_back(i.text); break;
        case Kind::Example: op.example = i.text; break;
        case Kind::Arg: break;
      }
    }
    out.push_back(std::move(op));
  }
  return out;
}

std::string firstSentence(std::string_view text) {
  // The cut needs a period followed by a blank and keeps the period: "Draws a line. Clips it."
  // gives "Draws a line." An abbreviation such as "e.g. " would end the sentence too. Text without
  // such a place comes back whole.
  const std::size_t end = text.find(". ");
  return std::string(end == std::string_view::npos ? text : text.substr(0, end + 1));
}

// Words of `text` filled into lines of at most `width` columns after `indent`.
std::string wrap(std::string_view text, std::size_t indent, std::size_t width = 78) {
  std::string out, line;
  const std::string pad(indent, ' ');
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    // The 1 is the blank before the word: at indent 2 a line of 70 characters and a word of 6 make
    // 79, past 78, so the word starts a new line. A word too long for any line stands alone on an
    // overlong one, because an empty line is never put out.
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out += pad + line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    at = end + 1;
  }
  if (!line.empty()) out += pad + line + "\n";
  return out;
}

std::string kindText(ArgKind kind) {
  // There is no default case, so a compiler can warn when a new ArgKind lacks its name here.
  switch (kind) {
    case ArgKind::Word: return "word";
    case ArgKind::Int: return "int";
    case ArgKind::Out16: return "out16";
    case ArgKind::Out8: return "out8";
    case ArgKind::OutRows: return "outrows";
    case ArgKind::CountedString: return "cstr";
    case ArgKind::CString: return "zstr";
    case ArgKind::Points: return "points";
    case ArgKind::Bitmap: return "bitmap";
  }
  return "?";
}

// The help entry keeps only name and meaning of an argument, so its kind is looked up again in the
// catalog. A name not found there counts as a word.
ArgKind kindOf(const OperationHelp& op, std::string_view arg) {
  for (const host::ArgDescription& a : host::slotCatalog()[op.slots[0]].args)
    if (a.name == arg) return a.kind;
  return ArgKind::Word;
}

// {5} gives "slot 5" and {5, 9} gives "slots 5 and 9".
std::string slotsText(const std::vector<int>& slots) {
  std::string out = slots.size() == 1 ? "slot " : "slots ";
  for (std::size_t i = 0; i < slots.size(); ++i) out += (i == 0 ? "" : " and ") + std::to_string(slots[i]);
  return out;
}

}  // namespace

const std::vector<HelpItem>& helpItems() { return kItems; }

const std::vector<OperationHelp>& operationReference() {
  // Built on the first call and never changed afterwards, so the pointers findOperation returns
  // stay valid. It reads kItems, so it must not be called while other files' globals are still
  // being initialized.
  static const std::vector<OperationHelp> reference = build();
  return reference;
}

// The match is exact, letter case included; null means no such operation.
const OperationHelp* findOperation(std::string_view name) {
  for (const OperationHelp& op : operationReference())
    if (op.name == name) return &op;
  return nullptr;
}

// Works on the list it is given, not on kItems, so a list with deliberate gaps can be checked as
// well. The first pass goes through the items and finds what the catalog does not know; the second
// goes through the catalog and finds what the items leave out.
std::vector<std::string> referenceProblems(const std::vector<HelpItem>& items) {
  std::vector<std::string> problems;
  const auto operations = catalogueOperations();
  auto slotOf = [&](std::string_view name) -> const host::SlotDescription* {
    for (const auto& [n, slots] : operations)
      if (n == name) return &host::slotCatalog()[slots[0]];
    return nullptr;
  };
  std::map<std::string, int> entries;
  std::map<std::pair<std::string, std::string>, int> args;
  std::set<std::string> results, examples;
  for (const HelpItem& i : items) {
    const std::string name(i.name);
    const host::SlotDescription* slot = slotOf(i.name);
    // An item with an unknown name is reported and left out of the counts below.
    if (slot == nullptr) {
      problems.push_back(name + ": no slot of this name in slots.def");
      continue;
    }
    switch (i.kind) {
      case Kind::Op: ++entries[name]; break;
      case Kind::Arg: {
        const bool known = std::any_of(slot->args.begin(), slot->args.end(),
                                       [&](const host::ArgDescription& a) { return a.name == i.key; });
        if (!known) problems.push_back(name + ": argument " + std::string(i.key) + " is not in slots.def");
        // Testing for exactly 2 reports a repeated argument once, however often it occurs.
        if (++args[{name, std::string(i.key)}] == 2)
          problems.push_back(name + ": argument " + std::string(i.key) + " described twice");
        break;
      }
      case Kind::Result: results.insert(name); break;
      case Kind::Example: examples.insert(name); break;
      default: break;
    }
  }
  for (const auto& [name, slots] : operations) {
    const std::string n(name);
    const int count = entries.count(n) ? entries[n] : 0;
    if (count == 0) problems.push_back(n + " (" + slotsText(slots) + "): no entry");
    if (count > 1) problems.push_back(n + ": " + std::to_string(count) + " entries");
    // Without an entry the operation gets that one message, not a further one for each argument,
    // the result and the example.
    if (count == 0) continue;
    for (const host::ArgDescription& a : host::slotCatalog()[slots[0]].args)
      if (!args.count({n, a.name})) problems.push_back(n + ": argument " + a.name + " is not described");
    if (!results.count(n)) problems.push_back(n + ": no result");
    if (!examples.count(n)) problems.push_back(n + ": no example");
  }
  return problems;
}

// The calls that every example takes as already made. The Markdown text prints this same list, so
// the document follows any change to it.
const std::vector<std::string_view>& examplePrelude() {
  static const std::vector<std::string_view> prelude = {"OpenDisplay 4", "SetClipWindow 0 0 1279 399"};
  return prelude;
}

std::string helpIndex() {
  std::string out =
      "The driver's operations, in slot order. `wy700 help NAME` tells one in full\n"
      "(arguments, result, what it draws, its edge rules, an example).\n\n";
  for (const OperationHelp& op : operationReference()) {
    std::string head = "  " + std::string(op.name);
    // Pads to column 19 but keeps at least one blank: a name of 11 letters makes 13 columns and
    // gets six blanks, while one of 17 letters or more pushes its text to the right.
    head.resize(std::max<std::size_t>(head.size() + 1, 19), ' ');
    const std::string text = wrap(firstSentence(op.summary), 19);
    // wrap indents every line, and the name takes the place of the first line's indent. The min
    // keeps substr within range when an operation has no summary and wrap returns nothing.
    out += head + text.substr(std::min<std::size_t>(19, text.size()));
  }
  out += "\nThe statements that are not operations (Entry, Call, expect, fill, place, pattern,\n"
         "pause, include, save) are described in docs/wy700-tool.md.\n";
  return out;
}

std::string helpText(const OperationHelp& op) {
  std::string out = scriptUsage(op.slots[0]) + "    (" + slotsText(op.slots) + ")\n\n";
  out += wrap(op.summary, 2) + "\n";
  if (!op.args.empty()) {
    out += "Arguments\n";
    std::size_t widest = 0;
    for (const auto& [name, _] : op.args) widest = std::max(widest, name.size());
    for (const auto& [name, meaning] : op.args) {
      std::string head = "  " + std::string(name);
      // Two blanks before the name and at least two after the longest one, so that all the
      // meanings line up.
      head.resize(widest + 4, ' ');
      const std::string text = wrap(kindText(kindOf(op, name)) + ": " + std::string(meaning), widest + 4);
      // No range guard is needed here, as the kind and its colon always give wrap at least one
      // word.
      out += head + text.substr(widest + 4);
    }
    out += "\n";
  }
  out += "Result\n" + wrap(op.result, 2) + "\n";
  if (!op.draws.empty()) out += "Draws\n" + wrap(op.draws, 2) + "\n";
  if (!op.edges.empty()) {
    out += "At the edges\n";
    for (std::string_view e : op.edges) {
      const std::string text = wrap(e, 4);
      // The dash takes the place of the first indent. An edge text must not be empty: wrap would
      // return an empty string and substr(4) would throw.
      out += "  - " + text.substr(4);
    }
    out += "\n";
  }
  out += "Example";
  if (!op.after.empty()) {
    out += " (after";
    for (std::size_t i = 0; i < op.after.size(); ++i) out += (i == 0 ? " " : ", ") + std::string(op.after[i]);
    out += ")";
  }
  out += "\n  " + std::string(op.example) + "\n";
  return out;
}

std::string operationsMarkdown() {
  std::string out =
      "# The driver's operations\n\n"
      "Generated from `driver/core/slot_help.def` by `wy700 help --markdown`\n"
      "(`make docs` writes this file; a test fails when it differs). `wy700 help\n"
      "NAME` prints the same text for one operation.\n\n"
      "Arguments are written as in a call script ([wy700-tool.md](wy700-tool.md)),\n"
      "in the order the host pushes them; coordinates are logical units unless\n"
      "said otherwise, and an out-cell is placed by the tool and reported after\n"
      "the call. Every example runs as it stands after\n";
  for (std::size_t i = 0; i < examplePrelude().size(); ++i)
    out += (i == 0 ? "`" : " and `") + std::string(examplePrelude()[i]) + "`";
  out += " (origin 0, zoom 1, OR mode).\n\n| Slot | Operation | What it does |\n|---|---|---|\n";
  for (const OperationHelp& op : operationReference()) {
    std::string slots;
    for (std::size_t i = 0; i < op.slots.size(); ++i) slots += (i == 0 ? "" : ", ") + std::to_string(op.slots[i]);
    std::string anchor(op.name);
    // The link must equal the anchor that Markdown renderers commonly derive from the "## Name"
    // heading below, which is the name in lower case.
    std::transform(anchor.begin(), anchor.end(), anchor.begin(), [](unsigned char c) { return std::tolower(c); });
    out += "| " + slots + " | [`" + std::string(op.name) + "`](#" + anchor + ") | " + firstSentence(op.summary) +
           " |\n";
  }
  for (const OperationHelp& op : operationReference()) {
    out += "\n## " + std::string(op.name) + "\n\n`" + scriptUsage(op.slots[0]) + "` (" + slotsText(op.slots) + ")\n\n";
    out += std::string(op.summary) + "\n\n";
    if (!op.args.empty()) {
      out += "| Argument | Kind | Meaning |\n|---|---|---|\n";
      for (const auto& [name, meaning] : op.args) {
        std::string m(meaning);
        // A bare | would end the table cell. The search resumes two characters on, past the added
        // backslash and the bar itself: in "a|b" the bar moves from 1 to 2 and the search goes on
        // at 3. Resuming any earlier would find the same bar forever.
        for (std::size_t p = m.find('|'); p != std::string::npos; p = m.find('|', p + 2)) m.replace(p, 1, "\\|");
        out += "| `" + std::string(name) + "` | " + kindText(kindOf(op, name)) + " | " + m + " |\n";
      }
      out += "\n";
    }
    // Result and example are printed for every operation, while drawing notes, edge rules and
    // preparing calls appear only when there are some.
    out += "**Result.** " + std::string(op.result) + "\n";
    if (!op.draws.empty()) out += "\n**Draws.** " + std::string(op.draws) + "\n";
    if (!op.edges.empty()) {
      out += "\n**At the edges.**\n\n";
      for (std::string_view e : op.edges) out += "- " + std::string(e) + "\n";
    }
    out += "\n**Example**";
    if (!op.after.empty()) {
      out += " (after";
      for (std::size_t i = 0; i < op.after.size(); ++i)
        out += (i == 0 ? " `" : ", `") + std::string(op.after[i]) + "`";
      out += ")";
    }
    out += ":\n\n```\n" + std::string(op.example) + "\n```\n";
  }
  return out;
}

}  // namespace wy700::script
