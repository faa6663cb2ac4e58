/*
 * Turns a file's raw bytes into UTF-8 text. decodeText hands the bytes to decodeDetected, which
 * picks the encoding from a leading byte-order mark. UTF-16 and UTF-32 go through decodeToUtf8 and
 * iconv, and anything else is checked as UTF-8. decodeText then refuses any result holding a NUL
 * and turns an allocation failure into nullopt.
 */
#include "platform/text_decoding.h"

#include <errno.h>
#include <iconv.h>

#include <new>
#include <string_view>

#include "platform/unicode.h"

namespace quillory {
namespace {

// Owns an iconv conversion descriptor.
class IconvConverter {
 public:
  // iconv_open reports failure as (iconv_t)-1, so valid() compares against that, and the
  // destructor closes only a descriptor that opened.
  IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvConverter() {
    if (valid()) iconv_close(cd_);
  }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

std::optional<std::string> decodeToUtf8(std::string_view bytes, const char* encoding) {
  IconvConverter converter("UTF-8", encoding);
  if (!converter.valid()) return std::nullopt;
  std::string out;
  // A first guess at the output size, e.g. a 4-byte UTF-16 input starts with 24 bytes; on E2BIG
  // the buffer doubles and the loop carries on from `written`.
  out.resize(bytes.size() * 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  size_t written = 0;
  while (inLeft > 0) {
    // The output pointer is rebuilt on each pass because resizing `out` may move its storage.
    char* outPtr = out.data() + written;
    size_t outLeft = out.size() - written;
    const size_t result = iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
    written = out.size() - outLeft;
    if (result == static_cast<size_t>(-1)) {
      if (errno != E2BIG) return std::nullopt;  // EILSEQ, or EINVAL: a cut-off unit
      out.resize(out.size() * 2);
    }
  }
  out.resize(written);
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::optional<std::string> decodeDetected(std::string bytes) {
  const std::string_view view = bytes;
  // UTF-32 LE before UTF-16 LE: both start with FF FE.
  if (startsWith(view, std::string_view("\xFF\xFE\x00\x00", 4)))
    return decodeToUtf8(view.substr(4), "UTF-32LE");
  if (startsWith(view, std::string_view("\x00\x00\xFE\xFF", 4)))
    return decodeToUtf8(view.substr(4), "UTF-32BE");
  if (startsWith(view, "\xFF\xFE")) return decodeToUtf8(view.substr(2), "UTF-16LE");
  if (startsWith(view, "\xFE\xFF")) return decodeToUtf8(view.substr(2), "UTF-16BE");
  if (startsWith(view, "\xEF\xBB\xBF")) bytes.erase(0, 3);
  if (!isValidUtf8(bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> decodeText(std::string bytes) {
  try {
    std::optional<std::string> text = decodeDetected(std::move(bytes));
    // UTF-16 without a mark holds zero bytes beside ASCII letters, so refusing NUL here keeps such
    // files from passing as UTF-8.
    if (text && text->find('\0') != std::string::npos) return std::nullopt;
    return text;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace quillory
