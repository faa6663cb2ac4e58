#include "platform/xml_plist_shape.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quillory {

namespace {

// One pass over an XML property list as libplist 2.2's reader (src/xplist.c,
// node_from_xml and its helpers) goes through it, keeping only what decides
// the nesting: the elements it holds open and how deep its current parent
// lies. Each helper below does what the libplist function of the same role
// does, bounds included, so that the text a helper skips is exactly the text
// libplist skips. Where libplist gives up the pass stops too: libplist then
// frees what it has made, all of which has been counted.
class XmlPlistShape {
 public:
  XmlPlistShape(std::string_view bytes, int maxDepth) : bytes_(bytes), maxDepth_(maxDepth) {}

  bool withinDepth() {
    while (pos_ < size()) {
      skipWhitespace();
      if (pos_ >= size()) break;
      if (bytes_[pos_] != '<') return true;  // text outside a tag: libplist fails
      if (++pos_ >= size()) return true;
      Step step;
      if (bytes_[pos_] == '?')
        step = skipPast("?>", /*skipQuotes=*/true);  // the search starts at the '?'
      else if (bytes_[pos_] == '!')
        step = skipCommentOrDoctype();
      else
        step = readTag();
      if (step != Step::Next) return step == Step::End;
    }
    return true;
  }

 private:
  // What the pass does after a part of the text.
  enum class Step {
    Next,     // reads on
    End,      // libplist stops here, done or failed, within the depth
    TooDeep,  // a value would lie more than maxDepth_ levels down
  };
  // An element on libplist's path of open elements.
  enum class Open : unsigned char { Plist, Dict, Array };
  // What an element makes.
  enum class Kind { Container, Leaf, Unknown };

  size_t size() const { return bytes_.size(); }

  // True when `text` follows here, whole (strncmp, for a text without NUL).
  bool at(std::string_view text) const {
    return pos_ + text.size() <= size() && bytes_.compare(pos_, text.size(), text) == 0;
  }

  // parse_skip_ws.
  void skipWhitespace() {
    while (pos_ < size() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\t' || bytes_[pos_] == '\r' ||
                             bytes_[pos_] == '\n'))
      ++pos_;
  }

  // find_char without quotes: to the next `c`, or the end.
  void findChar(char c) {
    while (pos_ < size() && bytes_[pos_] != c) ++pos_;
  }

  // Passes over a quoted text, when `skipQuotes` and one starts here, to its
  // closing quote (or the end); false at the end.
  bool passQuote(bool skipQuotes) {
    if (!skipQuotes || bytes_[pos_] != '"') return true;
    ++pos_;
    findChar('"');
    return pos_ < size();
  }

  // find_next: to the next of `stops` (NUL is none of them), or the end.
  void findAny(std::string_view stops, bool skipQuotes) {
    while (pos_ < size()) {
      if (!passQuote(skipQuotes)) return;
      if (stops.find(bytes_[pos_]) != std::string_view::npos) return;
      ++pos_;
    }
  }

  // find_str: to the next `text`. Like libplist it looks at most up to the
  // place where `text` would end right before the last byte; the check after
  // it (`at`) covers the last place.
  void findText(std::string_view text, bool skipQuotes) {
    while (pos_ + text.size() < size()) {
      if (bytes_.compare(pos_, text.size(), text) == 0) return;
      if (!passQuote(skipQuotes)) return;
      ++pos_;
    }
  }

  // A search for `end`, then past it; libplist fails when it is missing.
  Step skipPast(std::string_view end, bool skipQuotes) {
    findText(end, skipQuotes);
    if (!at(end)) return Step::End;
    pos_ += end.size();
    return Step::Next;
  }

  // "<!": a comment or a DOCTYPE, at the '!'.
  Step skipCommentOrDoctype() {
    const size_t left = size() - pos_;
    if (left > 3 && at("!--")) {
      pos_ += 3;
      return skipPast("-->", false);
    }
    if (left <= 8 || !at("!DOCTYPE")) return Step::End;
    pos_ += 8;
    while (pos_ < size()) {
      findAny(" \t\r\n[>", true);
      if (pos_ >= size()) return Step::End;
      if (bytes_[pos_] == '[') return skipPast("]>", true);  // an internal subset
      if (bytes_[pos_] == '>') {
        ++pos_;
        return Step::Next;
      }
      skipWhitespace();
    }
    return Step::Next;
  }

  static Kind kindOf(std::string_view name) {
    if (name == "dict" || name == "array") return Kind::Container;
    for (std::string_view leaf :
         {"key", "string", "integer", "real", "true", "false", "data", "date"})
      if (name == leaf) return Kind::Leaf;
    return Kind::Unknown;
  }

  // A tag, at the first byte of its name.
  Step readTag() {
    const size_t start = pos_;
    findAny(" \r\n\t<>", false);
    if (pos_ >= size()) return Step::End;
    const size_t nameLength = pos_ - start;
    if (bytes_[pos_] != '>') findAny("<>", true);  // attributes
    if (pos_ >= size() || bytes_[pos_] != '>') return Step::End;
    size_t kept = nameLength;
    bool empty = false;
    if (bytes_[pos_ - 1] == '/') {  // self-closing; pos_ > start here
      kept = std::min(kept, pos_ - start - 1);
      empty = true;
    }
    ++pos_;
    // libplist copies the name with strncpy: it ends at a NUL byte.
    std::string_view name = bytes_.substr(start, kept);
    name = name.substr(0, name.find('\0'));

    if (name == "plist") {
      if (path_.empty() && rootMade_) return Step::End;  // a second top-level plist
      if (empty) return Step::End;
      path_.push_back(Open::Plist);
      return Step::Next;
    }
    if (name == "/plist") {
      // libplist also fails on a plist element with nothing in it; reading on
      // counts more, never less.
      if (path_.empty() || path_.back() != Open::Plist) return Step::End;
      path_.pop_back();
      return Step::Next;
    }
    if (!name.empty() && name[0] == '/') return close(name.substr(1));
    const Kind kind = kindOf(name);
    if (kind == Kind::Unknown) return Step::End;
    if (!rootMade_) {
      rootMade_ = true;
      if (kind == Kind::Leaf) return Step::End;  // a single value: libplist is done
      parentDepth_ = 1;  // libplist's parent: the top container, even an empty one
      if (!empty) path_.push_back(name == "dict" ? Open::Dict : Open::Array);
      return Step::Next;
    }
    // Every other value (a dictionary key too) lies right below the parent.
    if (parentDepth_ > maxDepth_) return Step::TooDeep;
    if (kind == Kind::Leaf) return empty ? Step::Next : skipText(name, nameLength);
    if (!empty) {
      path_.push_back(name == "dict" ? Open::Dict : Open::Array);
      ++parentDepth_;
    }
    return Step::Next;
  }

  // A closing tag other than </plist>, naming `type`.
  Step close(std::string_view type) {
    if (path_.empty() || path_.back() == Open::Plist) return Step::End;
    if (type != (path_.back() == Open::Dict ? "dict" : "array")) return Step::End;
    path_.pop_back();
    return --parentDepth_ == 0 ? Step::End : Step::Next;  // the top value closed: done
  }

  // get_text_parts: the text of a value up to its closing tag, with comments
  // and CDATA sections in it; any other tag inside fails. `name` is the tag
  // name as libplist holds it, `nameLength` the length it compares.
  Step skipText(std::string_view name, size_t nameLength) {
    for (;;) {
      findChar('<');
      if (pos_ >= size() || ++pos_ >= size()) return Step::End;
      if (bytes_[pos_] == '/') break;
      if (bytes_[pos_] != '!' || ++pos_ + 1 >= size()) return Step::End;
      Step step;
      if (bytes_[pos_] == '-' && bytes_[pos_ + 1] == '-') {
        pos_ += 2;
        step = skipPast("-->", false);
      } else if (bytes_[pos_] == '[') {
        if (++pos_ + 8 >= size() || !at("CDATA[")) return Step::End;
        pos_ += 6;
        step = skipPast("]]>", false);
      } else {
        return Step::End;
      }
      if (step != Step::Next) return step;
    }
    ++pos_;
    // strncmp against the name padded with NUL bytes to nameLength.
    if (pos_ + nameLength >= size() || bytes_.compare(pos_, name.size(), name) != 0 ||
        (name.size() < nameLength && bytes_[pos_ + name.size()] != '\0'))
      return Step::End;
    pos_ += nameLength;
    skipWhitespace();
    if (pos_ >= size() || bytes_[pos_] != '>') return Step::End;
    ++pos_;
    return Step::Next;
  }

  std::string_view bytes_;
  int maxDepth_;
  size_t pos_ = 0;
  bool rootMade_ = false;
  // Containers from the top value down to libplist's current parent.
  int parentDepth_ = 0;
  // libplist's path of open elements (node_path).
  std::vector<Open> path_;
};

}  // namespace

bool xmlPlistWithinDepth(std::string_view bytes, int maxDepth) {
  return XmlPlistShape(bytes, maxDepth).withinDepth();
}

}  // namespace quillory
